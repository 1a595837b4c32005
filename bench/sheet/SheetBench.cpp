// Fills a full .xls sheet (65,536 rows of 12 columns) through the automation interfaces, as the
// exporter does, saves it, and prints wall time and peak memory beside a baseline: the same
// table written as tab-delimited text with stdio.
//
// Usage: bench_sheet xls|xlsx FOLDER

#include "platform/Error.h"
#include "platform/sheet/SheetApplication.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>

namespace {

using namespace tarnwick;
using Clock = std::chrono::steady_clock;

constexpr int32_t kRows = 65536; // header included: the whole .xls sheet
constexpr int32_t kColumns = 12;
// Indexed from 0, while columns count from 1 as in the spreadsheet interfaces, hence the c - 1
// wherever it is used.
const char* const kHeaders[kColumns] = {"ID", "Area", "Perimeter", "X",    "Y",    "Z",
                                        "M",  "Xmin", "Ymin",      "Zone", "Name", "Owner"};
const char* const kZones[] = {"Residential", "Commercial", "Industrial", "Forest", "Water"};

std::string Identifier(int32_t row) {
    char id[32];
    // Pads to seven digits: row 2 becomes 0000002, which keeps its zeros only as long as it is
    // treated as text.
    std::snprintf(id, sizeof id, "%07d", row);
    return id;
}

// Depends on row and column alone, so the baseline and the sheet get the same table. The result is
// a string for columns 1 and 10 to 12, and a double for the others; both callers rely on there
// being just these two.
FieldValue Value(int32_t row, int32_t column) {
    switch (column) {
    case 1:
        return Identifier(row);
    case 10:
        return std::string(kZones[row % 5]);
    case 11:
        return "Parcel " + std::to_string(row) + " Ж";
    case 12:
        // Every third row has an empty owner, so blank text is part of the load.
        return std::string(row % 3 == 0 ? "" : "Municipality");
    default:
        // Row 2, column 2 gives 2.000246 + 0.285714, about 2.285960, a number with a long decimal
        // tail.
        return row * 1.000123 + column / 7.0;
    }
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double BaselineSeconds(const std::string& path) {
    const auto start = Clock::now();
    FILE* out = std::fopen(path.c_str(), "w");
    for (int32_t row = 1; row <= kRows; ++row) {
        for (int32_t c = 1; c <= kColumns; ++c) {
            const FieldValue v =
                row == 1 ? FieldValue(std::string(kHeaders[c - 1])) : Value(row, c);
            if (const auto* text = std::get_if<std::string>(&v)) {
                std::fputs(text->c_str(), out);
            } else {
                // Seventeen significant digits are enough to read back the same double.
                std::fprintf(out, "%.17g", std::get<double>(v));
            }
            std::fputc(c == kColumns ? '\n' : '\t', out);
        }
    }
    // Closing comes before the clock is read, so writing out what stdio still buffers is part of
    // the time.
    std::fclose(out);
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s xls|xlsx FOLDER\n", argv[0]);
        return 2;
    }
    const std::string format = argv[1];
    const std::string folder = argv[2];
    try {
        const double baseline = BaselineSeconds(folder + "/bench-baseline.txt");

        // Timing starts before the application is created, so its start-up counts towards the fill
        // and the total.
        const auto start = Clock::now();
        auto application = sheet::CreateSheetApplication();
        auto workbook = application->Workbooks()->Add(excel::kLocaleEnglishUS);
        auto sheet = workbook->Worksheets(1);
        sheet->Application()->SetVisible(true, excel::kLocaleEnglishUS);
        for (int32_t c = 1; c <= kColumns; ++c) {
            sheet->Cells(1, c)->SetValue(std::string(kHeaders[c - 1]));
        }
        for (int32_t row = 2; row <= kRows; ++row) {
            for (int32_t c = 1; c <= kColumns; ++c) {
                const FieldValue value = Value(row, c);
                // The @ format marks a cell as text and is set before the value, since a
                // spreadsheet may otherwise take 0000002 for the number 2.
                if (std::holds_alternative<std::string>(value)) {
                    sheet->Cells(row, c)->SetNumberFormat("@");
                }
                sheet->Cells(row, c)->SetValue(value);
            }
        }
        // Runs after all rows are in, so that AutoFit has the whole column to measure and not just
        // the header.
        for (int32_t c = 1; c <= kColumns; ++c) {
            sheet->Cells(1, c)->Font()->SetBold(true);
            sheet->Cells(1, c)->Borders()->SetLineStyle(excel::xlContinuous);
            sheet->Cells(1, c)->Font()->SetColorIndex(excel::xlColorIndexAutomatic);
            sheet->Rows(1)->Cells(c)->Interior()->SetColorIndex(15);
            sheet->Columns(c)->AutoFit();
        }
        const double fill = Seconds(start);
        const auto saveStart = Clock::now();
        // The format argument reaches the workbook only as the extension of this path.
        workbook->SaveAs(folder + "/bench." + format, excel::xlNoChange,
                         excel::xlLocalSessionChanges, excel::kLocaleEnglishUS);
        const double save = Seconds(saveStart);
        // Measured from the first start, so it covers fill and save together; the ratio printed
        // below divides it by the baseline.
        const double total = Seconds(start);

        rusage usage{};
        // Read after the save so that its memory counts. The peak is that of the whole process,
        // baseline included, and Linux gives it in kilobytes, hence the division by 1024.
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s: %d rows x %d columns: fill %.3f s, save %.3f s, total %.3f s; "
                    "peak memory %.1f MB\n",
                    format.c_str(), kRows, kColumns, fill, save, total, usage.ru_maxrss / 1024.0);
        std::printf("%s: baseline (same table as tab-delimited text) %.3f s; ratio %.1f\n",
                    format.c_str(), baseline, total / baseline);
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_sheet: %s\n", e.what());
        return 1;
    }
    return 0;
}
