// Writes one sheet of ROWS rows (a header and a polygon layer's columns: identifier, four
// measures, three attribute texts, four coordinates) to an .xlsx file, either through the
// spreadsheet stand-in as the workbook writer drives it (cells row by row, then the header's
// look and fitted columns), or, as the floor, straight through libxlsxwriter in its
// constant-memory mode. Time and peak memory are measured from outside, one process a run.
//
// Usage: bench_workbook sheet|floor ROWS FILE [THREADS]

#include "platform/Error.h"
#include "platform/sheet/SheetApplication.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <xlsxwriter.h>

namespace {

using namespace tarnwick;

constexpr int32_t kColumns = 12;
const char* const kHeaders[kColumns] = {"ID",         "Area",    "Perimeter", "Centroid_X",
                                        "Centroid_Y", "Zone",    "Name",      "Owner",
                                        "Point_X",    "Point_Y", "Point_Z",   "Point_M"};
const char* const kZones[] = {"Residential", "Commercial", "Industrial", "Forest", "Water"};

bool IsText(int32_t column) {
    return column == 1 || (column >= 6 && column <= 8);
}

// Doubles that need all 17 digits, as projected coordinates and measures do.
FieldValue Value(int32_t row, int32_t column) {
    char text[48];
    switch (column) {
    case 1:
        std::snprintf(text, sizeof text, "%07d", row);
        return std::string(text);
    case 6:
        return std::string(kZones[row % 5]);
    case 7:
        return "Parcel " + std::to_string(row);
    case 8:
        return std::string(row % 3 == 0 ? "" : "Municipality");
    default:
        return row * 1234.5678901234 + column / 7.0;
    }
}

void FillThroughTheStandIn(int32_t rows, const std::string& path, unsigned threads) {
    auto application = sheet::CreateSheetApplication({}, sheet::SheetSettings{threads});
    auto workbook = application->Workbooks()->Add(excel::kLocaleEnglishUS);
    auto sheet = workbook->Worksheets(1);
    for (int32_t c = 1; c <= kColumns; ++c) {
        sheet->Cells(1, c)->SetValue(std::string(kHeaders[c - 1]));
    }
    for (int32_t row = 2; row <= rows; ++row) {
        for (int32_t c = 1; c <= kColumns; ++c) {
            if (IsText(c)) {
                sheet->Cells(row, c)->SetNumberFormat("@");
            }
            sheet->Cells(row, c)->SetValue(Value(row, c));
        }
    }
    for (int32_t c = 1; c <= kColumns; ++c) {
        sheet->Cells(1, c)->Font()->SetBold(true);
        sheet->Cells(1, c)->Borders()->SetLineStyle(excel::xlContinuous);
        sheet->Cells(1, c)->Font()->SetColorIndex(excel::xlColorIndexAutomatic);
        sheet->Rows(1)->Cells(c)->Interior()->SetColorIndex(15);
        sheet->Columns(c)->AutoFit();
    }
    workbook->SaveAs(path, excel::xlNoChange, excel::xlLocalSessionChanges,
                     excel::kLocaleEnglishUS);
}

void Check(lxw_error error) {
    if (error != LXW_NO_ERROR) {
        std::fprintf(stderr, "bench_workbook: %s\n", lxw_strerror(error));
        std::exit(1);
    }
}

// The same cells and looks, with no fitting: libxlsxwriter has none.
void FillThroughLibxlsxwriter(int32_t rows, const std::string& path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_border(header, LXW_BORDER_THIN);
    format_set_pattern(header, LXW_PATTERN_SOLID);
    format_set_bg_color(header, 0xC0C0C0);
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format_index(text, 49);
    for (int32_t c = 1; c <= kColumns; ++c) {
        Check(worksheet_set_column(worksheet, static_cast<lxw_col_t>(c - 1),
                                   static_cast<lxw_col_t>(c - 1), 12, nullptr));
        Check(worksheet_write_string(worksheet, 0, static_cast<lxw_col_t>(c - 1), kHeaders[c - 1],
                                     header));
    }
    for (int32_t row = 2; row <= rows; ++row) {
        for (int32_t c = 1; c <= kColumns; ++c) {
            const auto r = static_cast<lxw_row_t>(row - 1);
            const auto col = static_cast<lxw_col_t>(c - 1);
            const FieldValue value = Value(row, c);
            if (const auto* s = std::get_if<std::string>(&value)) {
                Check(s->empty() ? worksheet_write_blank(worksheet, r, col, text)
                                 : worksheet_write_string(worksheet, r, col, s->c_str(), text));
            } else {
                Check(worksheet_write_number(worksheet, r, col, std::get<double>(value), nullptr));
            }
        }
    }
    Check(workbook_close(workbook));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s sheet|floor ROWS FILE [THREADS]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const auto rows = static_cast<int32_t>(std::atol(argv[2]));
    const unsigned threads = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 0;
    try {
        if (mode == "floor") {
            FillThroughLibxlsxwriter(rows, argv[3]);
        } else {
            FillThroughTheStandIn(rows, argv[3], threads);
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_workbook: %s\n", e.what());
        return 1;
    }
    return 0;
}
