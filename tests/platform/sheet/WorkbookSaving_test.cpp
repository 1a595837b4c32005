/*
 * Saves workbooks to real files in a temporary folder, then checks the files, the folder's
 * contents and the wording of refusals. SaveOutcome turns each SaveAs into a string, "saved" or
 * the refusal, which the tests compare. What was written is read back through the helpers of
 * ExternalReaders.h or judged by its first bytes. Some tests change state of the whole process,
 * namely the file size limit, a signal handler and the umask; they restore it before their checks,
 * so an assertion that returns early cannot leave it changed.
 */
#include "ExternalReaders.h"
#include "SampleWorkbook.h"
#include "TempFolder.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/sheet/SheetApplication.h"
#include "platform/sheet/WorkbookSaving.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>

namespace tarnwick::sheet {
namespace {

using testing::TempFolder;

// A directory is listed in no fixed order, so the names are sorted before they are compared.
// Hidden files are listed too, which lets a leftover temporary file show up.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void WriteText(const std::string& path, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a save looks at it.
    std::ofstream(path) << text;
}

// The description of the refusal, or "saved" when SaveAs went through.
std::string SaveOutcome(excel::IWorkbook& book, const std::string& path) {
    try {
        book.SaveAs(path, excel::xlNoChange, excel::xlLocalSessionChanges, excel::kLocaleEnglishUS);
        return "saved";
    } catch (const Error& e) {
        // A wrong number is recorded as a failure, and the description still goes back for the
        // caller to compare. Exceptions of other types are not caught and fail the test.
        EXPECT_EQ(e.Number(), errors::kSpreadsheetError);
        return e.Description();
    }
}

struct LimitCase {
    const char* name;
    int32_t row;
    int32_t column;
    // The end of the expected refusal, after "Cannot save '...': ".
    const char* needs;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class SheetsPastTheXlsLimits : public ::testing::TestWithParam<LimitCase> {};

// One far cell is enough, since the rows and columns needed follow from the last one used. The
// refused save must leave no file behind and the workbook usable, as the same one is then saved as
// .xlsx.
TEST_P(SheetsPastTheXlsLimits, AreRefusedAsXlsAndSavedAsXlsx) {
    TempFolder folder;
    auto app = CreateSheetApplication();
    auto book = app->Workbooks()->Add(excel::kLocaleEnglishUS);
    book->Worksheets(1)->Cells(GetParam().row, GetParam().column)->SetValue(1.0);
    const std::string xls = folder.File("big.xls");
    EXPECT_EQ(SaveOutcome(*book, xls), "Cannot save '" + xls + "': " + GetParam().needs);
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{});
    EXPECT_EQ(SaveOutcome(*book, folder.File("big.xlsx")), "saved");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetsPastTheXlsLimits,
    ::testing::Values(LimitCase{"Row65537", 65537, 1,
                                "the layer needs 65,537 rows, more than the 65,536 rows the .xls "
                                "format holds; the .xlsx format holds 1,048,576."},
                      LimitCase{"Column257", 1, 257,
                                "the layer needs 257 columns, more than the 256 columns the .xls "
                                "format holds; the .xlsx format holds 16,384."}));

// What a writer that knows its row count early is told, before it fills a row.
TEST(WorkbookSaving, TellsTheRowsEachFormatHoldsAndRefusesMore) {
    auto book = CreateSheetApplication()->Workbooks()->Add(excel::kLocaleEnglishUS);
    // The answer comes from the name alone: no such file is needed, and the case of the extension
    // does not matter.
    EXPECT_EQ(book->RowsHeld("a.xls"), 65536);
    EXPECT_EQ(book->RowsHeld("a.XLSX"), 1048576);
    // The last row that fits passes, whether the count is exact or a lower bound; an exception
    // here would fail the test.
    book->CheckRowsFit("a.xls", 65536, false);
    book->CheckRowsFit("a.xlsx", 1048576, true);
    // The flag says that the count is a lower bound, which turns "needs" into "needs at least".
    // The sentence offering .xlsx is absent when .xlsx is itself the format that is too small.
    const std::vector<std::tuple<const char*, int64_t, bool, std::string>> refused{
        {"a.xls", 10000001, false,
         "the layer needs 10,000,001 rows, more than the 65,536 rows the .xls format holds; the "
         ".xlsx format holds 1,048,576."},
        {"a.xls", 65537, true,
         "the layer needs at least 65,537 rows, more than the 65,536 rows the .xls format holds; "
         "the .xlsx format holds 1,048,576."},
        {"a.xlsx", 1048577, false,
         "the layer needs 1,048,577 rows, more than the 1,048,576 rows the .xlsx format holds."}};
    for (const auto& [file, rows, atLeast, needs] : refused) {
        try {
            book->CheckRowsFit(file, rows, atLeast);
            // ADD_FAILURE does not return as FAIL would, so the remaining entries are still tried.
            ADD_FAILURE() << file << " took " << rows;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), errors::kSpreadsheetError);
            EXPECT_EQ(e.Description(), "Cannot save '" + std::string(file) + "': " + needs);
        }
    }
}

TEST(WorkbookSaving, TellsWhenTheColumnsPassTheFormatsAndTakesTheirLast) {
    auto book = CreateSheetApplication()->Workbooks()->Add(excel::kLocaleEnglishUS);
    book->CheckColumnsFit("a.xls", 256);
    book->CheckColumnsFit("a.xlsx", 16384);
    // Each entry is one past the count accepted above. The capitals in a.XLS still choose the .xls
    // limit, and the message names the format in small letters.
    const std::vector<std::tuple<const char*, int64_t, std::string>> refused{
        {"a.XLS", 257,
         "the layer needs 257 columns, more than the 256 columns the .xls format holds; the .xlsx "
         "format holds 16,384."},
        {"a.xlsx", 16385,
         "the layer needs 16,385 columns, more than the 16,384 columns the .xlsx format holds."}};
    for (const auto& [file, columns, needs] : refused) {
        try {
            book->CheckColumnsFit(file, columns);
            ADD_FAILURE() << file << " took " << columns;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), errors::kSpreadsheetError);
            EXPECT_EQ(e.Description(), "Cannot save '" + std::string(file) + "': " + needs);
        }
    }
}

// The last row and the last column the format holds, in one cell. An .xls file counts rows from 0
// in 16 bits, so row 65,536 is stored as 65,535, the largest value there is; reading the corner
// back shows that it did not wrap.
TEST(WorkbookSaving, FillsTheXlsLimitsExactly) {
    TempFolder folder;
    auto book = CreateSheetApplication()->Workbooks()->Add(excel::kLocaleEnglishUS);
    book->Worksheets(1)->Cells(65536, 256)->SetValue(std::string("corner"));
    const std::string path = folder.File("corner.xls");
    ASSERT_EQ(SaveOutcome(*book, path), "saved");
    EXPECT_EQ(testing::ReadWorkbook(path, "summary"),
              "size 65536 256\n65536,256: text \"corner\"\n");
}

struct ExtensionCase {
    const char* name;
    const char* file;
    bool xlsx;
};

void PrintTo(const ExtensionCase& c, std::ostream* os) {
    *os << c.name;
}

class TheExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(TheExtension, ChoosesTheFormat) {
    TempFolder folder;
    auto book = CreateSheetApplication()->Workbooks()->Add(excel::kLocaleEnglishUS);
    book->Worksheets(1)->Cells(1, 1)->SetValue(std::string("x"));
    const std::string path = folder.File(GetParam().file);
    ASSERT_EQ(SaveOutcome(*book, path), "saved");
    // The first four bytes tell the container: "PK\x03\x04" opens a ZIP archive, which an .xlsx
    // is, and D0 CF 11 E0 a compound file, which holds an .xls.
    const std::string magic = testing::ReadFile(path).substr(0, 4);
    EXPECT_EQ(magic, GetParam().xlsx ? std::string("PK\x03\x04") : std::string("\xD0\xCF\x11\xE0"));
}

// The extension is matched in any mix of case, and both another extension and none at all fall
// back to .xls.
INSTANTIATE_TEST_SUITE_P(Cases, TheExtension,
                         ::testing::Values(ExtensionCase{"Xls", "a.xls", false},
                                           ExtensionCase{"XlsInCapitals", "a.XLS", false},
                                           ExtensionCase{"Xlsx", "a.xlsx", true},
                                           ExtensionCase{"XlsxMixedCase", "a.XlSx", true},
                                           ExtensionCase{"OtherIsXls", "a.txt", false},
                                           ExtensionCase{"NoneIsXls", "layer", false}));

// One workbook goes through all the refusals, so none of them may spoil it for the next. For /proc
// just the start of the message is compared, up to the bracket, which leaves the cause inside it
// open.
TEST(WorkbookSaving, RefusesFoldersThatCannotTakeTheFile) {
    TempFolder folder;
    auto book = CreateSheetApplication()->Workbooks()->Add(excel::kLocaleEnglishUS);
    const std::string missing = folder.File("missing/out.xls");
    EXPECT_EQ(SaveOutcome(*book, missing), "Cannot save '" + missing + "': the folder '" +
                                               folder.File("missing") + "' does not exist.");
    // Here the parent exists but is a plain file, which must be told apart from a missing folder.
    WriteText(folder.File("plain"), "not a folder");
    const std::string underFile = folder.File("plain/out.xlsx");
    EXPECT_EQ(SaveOutcome(*book, underFile),
              "Cannot save '" + underFile + "': '" + folder.File("plain") + "' is not a folder.");
    // A path ending in a slash names a folder and leaves nothing to call the file.
    EXPECT_EQ(SaveOutcome(*book, folder.Path() + "/"),
              "Cannot save '" + folder.Path() + "/': the name has no file name in it.");
    // Root may write anywhere; a read-only file system refuses everyone.
    EXPECT_EQ(SaveOutcome(*book, "/proc/out.xls")
                  .rfind("Cannot save '/proc/out.xls': the folder "
                         "'/proc' cannot be written (",
                         0),
              0u);
}

class AFailedSave : public ::testing::TestWithParam<const char*> {};

// A file size limit makes the writes fail part way, as a full disk would.
TEST_P(AFailedSave, LeavesTheExistingFileIntact) {
    TempFolder folder;
    const std::string path = folder.File(std::string("layer.") + GetParam());
    WriteText(path, "the earlier export");
    auto app = CreateSheetApplication();
    auto book = app->Workbooks()->Add(excel::kLocaleEnglishUS);
    auto sheet = book->Worksheets(1);
    // 3,000 different texts and as many fractions such as 1/7 make far more than 4,096 bytes, even
    // compressed, so the save cannot finish under the limit.
    for (int32_t row = 1; row <= 3000; ++row) {
        sheet->Cells(row, 1)->SetValue("text " + std::to_string(row));
        sheet->Cells(row, 2)->SetValue(row / 7.0);
    }
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error that the save can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered: a process without privileges may raise it again up to the
    // hard limit, but could not raise the hard limit back.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string outcome = SaveOutcome(*book, path);
    // Put back at once, because the limit holds for every file the process writes, a test log
    // included.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    // The start of the message is fixed; the cause that follows may differ between the formats.
    EXPECT_EQ(outcome.rfind("Cannot save '" + path + "': ", 0), 0u) << outcome;
    EXPECT_EQ(testing::ReadFile(path), "the earlier export");
    // The old file is alone in the folder, so no partly written one stays beside it.
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"layer." + std::string(GetParam())});
}

INSTANTIATE_TEST_SUITE_P(Formats, AFailedSave, ::testing::Values("xls", "xlsx"));

TEST(WorkbookSaving, ReplacesAnExistingFileWithOrdinaryPermissions) {
    TempFolder folder;
    const std::string path = folder.File("layer.xls");
    WriteText(path, "the earlier export");
    // Fixes the mask so that the result does not depend on who runs the test: 0666 without 022 is
    // 0644. A temporary file from mkstemp would have 0600, which others could not read.
    const mode_t mask = umask(022);
    auto book = CreateSheetApplication()->Workbooks()->Add(excel::kLocaleEnglishUS);
    book->Worksheets(1)->Cells(1, 1)->SetValue(std::string("new"));
    const std::string outcome = SaveOutcome(*book, path);
    umask(mask);
    ASSERT_EQ(outcome, "saved");
    EXPECT_EQ(testing::ReadWorkbook(path, "values"), "size 1 1\n1,1: text \"new\"\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

class SeveralSheets : public ::testing::TestWithParam<const char*> {};

// Each sheet keeps its own cells, texts shared or not, under its name, in the order added; only
// the first is selected, as a workbook opens at one sheet.
TEST_P(SeveralSheets, AreReadBackInOrderUnderTheirNamesWithTheFirstSelected) {
    TempFolder folder;
    auto app = CreateSheetApplication();
    auto book = app->Workbooks()->Add(excel::kLocaleEnglishUS);
    // The & and < here and the quotes in the second name must be escaped in XML; written raw, they
    // would break the .xlsx file.
    book->Worksheets(1)->SetName("parcels & <lots>");
    book->Worksheets(1)->Cells(1, 1)->SetValue(std::string("ID"));
    book->Worksheets(1)->Cells(2, 1)->SetValue(std::string("P1"));
    auto roads = book->AddWorksheet();
    // An added sheet is named after its position until it is given a name, as Sheet3 is below.
    EXPECT_EQ(roads->Name(), "Sheet2");
    roads->SetName("Straßen \"Ost\"");
    roads->Cells(1, 1)->SetValue(std::string("ID"));
    roads->Cells(1, 2)->SetValue(std::string("Perimeter"));
    // Row 2 stays empty, so the size read back is 3 by 2 although three cells are filled.
    roads->Cells(3, 2)->SetValue(2.5);
    book->AddWorksheet(); // left empty
    EXPECT_EQ(book->WorksheetCount(), 3);

    const std::string path = folder.File(std::string("layers.") + GetParam());
    ASSERT_EQ(SaveOutcome(*book, path), "saved");
    // openpyxl gives an empty sheet one empty row.
    const std::string emptySize = std::string(GetParam()) == "xls" ? "size 0 0" : "size 1 1";
    EXPECT_EQ(testing::ReadWorkbook(path, "sheets"),
              "sheet \"parcels & <lots>\" selected\nsize 2 1\n1,1: text \"ID\"\n"
              "2,1: text \"P1\"\n"
              "sheet \"Straßen \\\"Ost\\\"\"\nsize 3 2\n1,1: text \"ID\"\n"
              "1,2: text \"Perimeter\"\n3,2: number 2.5\n"
              "sheet \"Sheet3\"\n" +
                  emptySize + "\n");
}

INSTANTIATE_TEST_SUITE_P(Formats, SeveralSheets, ::testing::Values("xls", "xlsx"));

class LibreOffice : public ::testing::TestWithParam<const char*> {};

TEST_P(LibreOffice, ReadsTheSample) {
    TempFolder folder;
    auto app = CreateSheetApplication();
    auto book = testing::FillSampleWorkbook(*app);
    const std::string path = folder.File(std::string("sample.") + GetParam());
    ASSERT_EQ(SaveOutcome(*book, path), "saved");
    // Both formats are held to the same text, so a value that shows differently in one of them
    // fails here.
    EXPECT_EQ(testing::ConvertWithLibreOffice(path, folder.Path()), testing::ExpectedSampleCsv());
}

INSTANTIATE_TEST_SUITE_P(Formats, LibreOffice, ::testing::Values("xls", "xlsx"));

} // namespace
} // namespace tarnwick::sheet
