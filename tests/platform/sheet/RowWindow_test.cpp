// A sheet past the rows an .xls file holds: its rows written out as they come, and the file
// saved from them as every reader sees it.

#include "ExternalReaders.h"
#include "SampleWorkbook.h"
#include "TempFolder.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/sheet/SheetApplication.h"

#include <charconv>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <utility>

namespace tarnwick::sheet {
namespace {

using testing::ReadFile;
using testing::ReadWorkbook;
using testing::TempFolder;

// Enough to pass the 65,536 rows of an .xls sheet and leave thousands of rows behind the ones
// still kept open.
constexpr int32_t kRows = 75000;
const std::string kLongName = "a name longer than any other, in a row written out early";

// Pads to seven digits, so row 3 gives "0000003"; the zeros survive only in a text cell.
std::string Identifier(int32_t row) {
    char text[16];
    std::snprintf(text, sizeof text, "%07d", row);
    return text;
}

// In doubles 0.1 + 0.2 is 0.30000000000000004, so a reader that rounds to 15 digits would give a
// different value.
double Measure(int32_t row) {
    return row * (0.1 + 0.2); // most need 17 digits
}

// to_chars writes the fewest digits that read back as the same double. It adds no terminating
// zero, so the end comes from the returned pointer.
std::string Shortest(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The exporter's pattern: the header, rows one by one with text-formatted identifiers, then the
// header's look and the fitted columns. Rows from `from` to `to` only.
std::shared_ptr<excel::IWorkbook> Fill(excel::IApplication& app, int32_t from, int32_t to) {
    auto book = app.Workbooks()->Add(excel::kLocaleEnglishUS);
    auto sheet = book->Worksheets(1);
    sheet->Cells(1, 1)->SetValue(std::string("ID"));
    sheet->Cells(1, 2)->SetValue(std::string("Name"));
    sheet->Cells(1, 3)->SetValue(std::string("Area"));
    // Rows must come in ascending order: once the sheet is past the .xls rows, those far behind
    // the furthest one are written out and take no more values.
    for (int32_t row = from; row <= to; ++row) {
        sheet->Cells(row, 1)->SetNumberFormat("@");
        sheet->Cells(row, 1)->SetValue(Identifier(row));
        // The widest name sits in row 3, so it is written out early in a long sheet and its width
        // has to be remembered.
        sheet->Cells(row, 2)->SetValue(row == 3 ? kLongName : "Parcel " + std::to_string(row));
        sheet->Cells(row, 3)->SetValue(Measure(row));
    }
    // Comes after the last row, so the header in row 1 must still accept its style when the rows
    // below it have been written out.
    testing::StyleHeaderAndFit(*sheet, 3);
    return book;
}

// Returns "saved" or the error's description, so a caller can compare the outcome as text. Errors
// other than Error pass through.
std::string Save(excel::IWorkbook& book, const std::string& path) {
    try {
        book.SaveAs(path, excel::xlNoChange, excel::xlLocalSessionChanges, excel::kLocaleEnglishUS);
        return "saved";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kSpreadsheetError);
        return e.Description();
    }
}

std::string NameWidth(const std::string& styles) {
    // find gives npos when the line is missing; min turns that into the end of the text, so substr
    // returns an empty string instead of throwing.
    const auto at = std::min(styles.size(), styles.find("width 2:"));
    return styles.substr(at, styles.find('\n', at) - at);
}

TEST(RowWindow, ASheetOfSpooledRowsOpensInEveryReaderWithItsHeaderLookAndWidths) {
    TempFolder folder;
    auto app = CreateSheetApplication();
    auto book = Fill(*app, 2, kRows);
    const std::string path = folder.File("big.xlsx");
    ASSERT_EQ(Save(*book, path), "saved");

    const std::string last = std::to_string(kRows);
    // The summary shows the size, the header and the last row; the last row's number must come
    // back with every digit.
    EXPECT_EQ(ReadWorkbook(path, "summary"),
              "size " + last + " 3\n1,1: text \"ID\"\n1,2: text \"Name\"\n1,3: text \"Area\"\n" +
                  last + ",1: text \"" + Identifier(kRows) + "\" @\n" + last +
                  ",2: text \"Parcel " + last + "\"\n" + last + ",3: number " +
                  Shortest(Measure(kRows)) + "\n");

    // The widest name sat in a row written out long before the columns were fitted.
    const std::string styles = ReadWorkbook(path, "styles");
    const std::string header =
        "format=General bold=1 colour=auto borders=thin,thin,thin,thin fill=solid/FFC0C0C0\n";
    // Skips the first line, then takes three lines, each made of a five-character address such as
    // "1,1: " and the header's look.
    EXPECT_EQ(styles.substr(styles.find('\n') + 1, 3 * (header.size() + 5)),
              "1,1: " + header + "1,2: " + header + "1,3: " + header);
    // A workbook with only the header and row 3, which stays within the .xls rows. Its name column
    // must get the same width as the one in the long sheet.
    auto small = Fill(*app, 3, 3);
    ASSERT_EQ(Save(*small, folder.File("small.xlsx")), "saved");
    EXPECT_EQ(NameWidth(styles), NameWidth(ReadWorkbook(folder.File("small.xlsx"), "styles")));
    EXPECT_EQ(NameWidth(styles), "width 2: 44.86");

    const std::string csv = testing::ConvertWithLibreOffice(path, folder.Path());
    // One line for the header and one for each of the rows 2 to 75,000 makes 75,000 line ends.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), kRows) << csv.substr(0, 500);
    EXPECT_NE(csv.find("\n0000003\t" + kLongName + "\t"), std::string::npos) << csv.substr(0, 500);
    // The text export gives numbers as displayed, so 75,000 times 0.30000000000000004 appears as
    // 22500.
    EXPECT_TRUE(csv.ends_with("\n" + Identifier(kRows) + "\tParcel " + last + "\t22500\n"))
        << csv.substr(csv.size() - 200);
}

TEST(RowWindow, RowsWrittenOutAreRefusedAndTheRowsBehindTheFurthestStayOpen) {
    auto book = CreateSheetApplication()->Workbooks()->Add(excel::kLocaleEnglishUS);
    auto sheet = book->Worksheets(1);
    for (int32_t row = 1; row <= kRows; ++row) {
        sheet->Cells(row, 1)->SetValue(static_cast<double>(row));
    }
    // Row 74,000 is within 1,024 rows of row 75,000, so it still takes a value.
    sheet->Cells(kRows - 1000, 2)->SetValue(std::string("still open"));
    // The header row is the exception: it stays open however far the sheet has grown, which is why
    // the refused rows start at 2.
    sheet->Cells(1, 2)->SetValue(std::string("header"));
    try {
        sheet->Cells(100, 1)->SetValue(1.0);
        FAIL() << "a row written out took a value";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kSpreadsheetError);
        EXPECT_EQ(e.Description(),
                  "Cannot reach row 100: rows 2 to 72,705 are written out already; past row "
                  "65,536 a sheet keeps only the 1,024 rows behind the furthest one reached.");
    }
}

// A workbook past the .xls rows is an .xlsx one: the sheets before the last are finished and go
// out whole, the one past the rows first, a short one only once the workbook is past them.
TEST(RowWindow, FinishedSheetsGoOutWholeOnceTheWorkbookIsPastTheXlsRows) {
    TempFolder folder;
    auto app = CreateSheetApplication();
    auto book = app->Workbooks()->Add(excel::kLocaleEnglishUS);
    auto shortSheet = book->Worksheets(1);
    shortSheet->Cells(1, 1)->SetValue(std::string("ID"));
    shortSheet->Cells(2, 1)->SetValue(std::string("short"));
    auto longSheet = book->AddWorksheet();
    // Within the .xls rows, a finished sheet stays in memory: the workbook may still be an .xls.
    EXPECT_NO_THROW(shortSheet->Cells(2, 2)->SetValue(1.0));
    for (int32_t row = 1; row <= kRows; ++row) {
        longSheet->Cells(row, 1)->SetValue(static_cast<double>(row));
    }
    // Adding a sheet finishes the long one, so even its last row, which was open until now, must
    // refuse a value below.
    book->AddWorksheet()->Cells(1, 1)->SetValue(std::string("third"));
    for (auto [sheet, row] : {std::pair{shortSheet, 2}, {longSheet, kRows}}) {
        try {
            sheet->Cells(row, 1)->SetValue(1.0);
            ADD_FAILURE() << "a finished sheet's row " << row << " took a value";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), errors::kSpreadsheetError) << e.Description();
        }
    }
    const std::string path = folder.File("layers.xlsx");
    ASSERT_EQ(Save(*book, path), "saved");
    const std::string sheets = ReadWorkbook(path, "sheets");
    // The 1.0 in row 2, column 2 was given after the second sheet was added, so finding it shows
    // that the late value was kept.
    EXPECT_TRUE(sheets.starts_with("sheet \"Sheet1\" selected\nsize 2 2\n1,1: text \"ID\"\n"
                                   "2,1: text \"short\"\n2,2: number 1.0\nsheet \"Sheet2\"\nsize " +
                                   std::to_string(kRows) + " 1\n1,1: number 1.0\n"))
        << sheets.substr(0, 300);
    EXPECT_TRUE(sheets.ends_with("\n" + std::to_string(kRows) + ",1: number " +
                                 std::to_string(kRows) +
                                 ".0\nsheet \"Sheet3\"\nsize 1 1\n1,1: text \"third\"\n"))
        << sheets.substr(sheets.size() - 300);
}

// Past the .xls rows, and within them, where the save makes every row's XML or records.
TEST(RowWindow, TheFileIsTheSameOnAnyNumberOfThreads) {
    TempFolder folder;
    const std::pair<int32_t, const char*> sheets[] = {
        {kRows, ".xlsx"}, {60000, ".xlsx"}, {60000, ".xls"}};
    // The first case writes rows out while it is filled; the other two stay within the .xls rows,
    // one for each format.
    for (const auto& [rows, extension] : sheets) {
        std::string files[2];
        for (unsigned threads : {1u, 4u}) {
            auto app = CreateSheetApplication({}, SheetSettings{threads});
            auto book = Fill(*app, 2, rows);
            // One thread goes to slot 0 and four threads to slot 1; the thread count in the file
            // name keeps the two apart.
            files[threads == 1 ? 0 : 1] = folder.File(std::to_string(threads) + extension);
            ASSERT_EQ(Save(*book, files[threads == 1 ? 0 : 1]), "saved");
        }
        EXPECT_TRUE(ReadFile(files[0]) == ReadFile(files[1])) << rows << " rows, " << extension;
    }
}

// A size limit reached while the spooled rows are copied into the file.
TEST(RowWindow, AFailedSaveOfSpooledRowsLeavesTheEarlierFileAndNothingElse) {
    TempFolder folder;
    const std::string path = folder.File("big.xlsx");
    std::ofstream(path) << "the earlier export";
    // Filled before the limit is set, so that only the save meets it and not the writing out of
    // rows.
    auto book = Fill(*CreateSheetApplication(), 2, kRows);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an ordinary error,
    // which the save can report as "File too large".
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // one again.
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    // The outcome is kept and checked only after the limit and the handler are restored, so a
    // failed check cannot leave them in force for later tests.
    const std::string outcome = Save(*book, path);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(outcome.rfind("Cannot save '" + path + "': ", 0), 0u) << outcome;
    EXPECT_NE(outcome.find("File too large"), std::string::npos) << outcome;
    EXPECT_EQ(ReadFile(path), "the earlier export");
    // Only big.xlsx may be in the folder, so a partly written file left beside it would make the
    // count 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace tarnwick::sheet
