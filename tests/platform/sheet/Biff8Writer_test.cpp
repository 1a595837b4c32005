// The .xls files, as Debian's xlrd reads them.

#include "ExternalReaders.h"
#include "SampleWorkbook.h"
#include "TempFolder.h"
#include "platform/sheet/Biff8Writer.h"
#include "platform/sheet/SheetApplication.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace tarnwick::sheet {
namespace {

using testing::ReadWorkbook;
using testing::TempFolder;

// Each test gets its own application and folder. Save writes the book into that folder and returns
// the path, so the result can go straight to ReadWorkbook.
class Biff8Writer : public ::testing::Test {
protected:
    std::string Save(excel::IWorkbook& book, const std::string& name = "layer.xls") {
        const std::string path = folder_.File(name);
        book.SaveAs(path, excel::xlNoChange, excel::xlLocalSessionChanges, excel::kLocaleEnglishUS);
        return path;
    }
    std::shared_ptr<excel::IApplication> app_ = CreateSheetApplication();
    TempFolder folder_;
};

TEST_F(Biff8Writer, CarriesValuesTypesAndTextFormat) {
    auto book = testing::FillSampleWorkbook(*app_);
    EXPECT_EQ(ReadWorkbook(Save(*book), "values"), testing::ExpectedSampleValues());
}

TEST_F(Biff8Writer, CarriesTheHeaderLookAndFittedWidths) {
    auto book = testing::FillSampleWorkbook(*app_);
    const std::string styles = ReadWorkbook(Save(*book), "styles");
    // Bold by flag and weight, automatic colour, thin borders all round, solid fill of palette
    // entry 22 (the application's colour 15).
    const std::string header = "format=0 bold=1/700 colour=32767 borders=1,1,1,1 fill=1/22\n";
    std::string expectedHeader;
    for (int c = 1; c <= 5; ++c) {
        expectedHeader += "1," + std::to_string(c) + ": " + header;
    }
    // Skips the first line of the output and compares the next five as one block, so their order
    // counts as well as their content.
    EXPECT_EQ(styles.substr(styles.find('\n') + 1, expectedHeader.size()), expectedHeader);
    // Format 49 is the built-in text format "@". The plain weight, borders and fill show that the
    // header's look stays in row 1.
    EXPECT_NE(styles.find("2,1: format=49 bold=0/400 colour=32767 borders=0,0,0,0 fill=0/64\n"),
              std::string::npos)
        << styles;
    // A date without a time takes built-in format 14 and one with a time takes 22: the sample has
    // 2023-12-31 in row 2 and 2024-02-29 13:45:10 in row 3.
    EXPECT_NE(styles.find("2,5: format=14 "), std::string::npos) << styles;
    EXPECT_NE(styles.find("3,5: format=22 "), std::string::npos) << styles;

    std::map<int, double> widths;
    std::istringstream lines(styles);
    for (std::string line; std::getline(lines, line);) {
        int column = 0;
        double width = 0;
        // sscanf returns 2 only when both numbers were read, so the lines about cells are passed
        // over.
        if (std::sscanf(line.c_str(), "width %d: %lf", &column, &width) == 2) {
            widths[column] = width;
        }
    }
    // This has to stop the test, since operator[] below would quietly add a missing column with
    // width 0.
    ASSERT_EQ(widths.size(), 5u) << styles;
    // "ID" and short identifiers; "😀 emoji 👍🏽" with wide pictographs; "Surveyed" header
    // against "12/31/2023" and "2/29/2024 13:45".
    EXPECT_LT(widths[1], widths[2]);
    EXPECT_GT(widths[2], 9.0);
    EXPECT_GT(widths[5], widths[1]);
    EXPECT_GT(widths[5], 12.0);
}

// Many long texts spill the shared string table over CONTINUE records; the pictographs, two
// UTF-16 units each, land on the record boundaries in both alignments.
TEST_F(Biff8Writer, SplitsSharedStringsWithoutBreakingCharacters) {
    auto book = app_->Workbooks()->Add(excel::kLocaleEnglishUS);
    auto sheet = book->Worksheets(1);
    std::string expected = "size 400 3\n";
    for (int row = 1; row <= 400; ++row) {
        // The 0 to 6 leading letters shift where the characters after them fall. Each round of
        // three is then four UTF-16 units: a surrogate pair and two single units.
        std::string mixed(static_cast<std::size_t>(row % 7), 'x');
        for (int k = 0; k < 20 + row % 13; ++k) {
            mixed += k % 3 == 0 ? "😀" : k % 3 == 1 ? "Ж" : "語";
        }
        // Every character here is below U+0100, so this text can be stored at one byte a
        // character, between neighbours that need two.
        const std::string latin = "Zürich " + std::string(static_cast<std::size_t>(row % 50), 'a');
        // Odd rows start with one extra unit, which puts their surrogate pairs at odd offsets;
        // even rows have them at even ones. 700 pictographs are 1,400 units or 2,800 bytes, so a
        // record of at most 8,224 bytes cannot hold three such texts.
        std::string pictographs(static_cast<std::size_t>(row % 2), 'y');
        for (int k = 0; k < 700; ++k) {
            pictographs += "🌍";
        }
        sheet->Cells(row, 1)->SetValue(mixed);
        sheet->Cells(row, 2)->SetValue(latin);
        sheet->Cells(row, 3)->SetValue(pictographs);
        for (const auto& [c, text] : {std::pair{1, mixed}, {2, latin}, {3, pictographs}}) {
            expected += std::to_string(row) + "," + std::to_string(c) + ": text \"" + text + "\"\n";
        }
    }
    std::string longest;
    // 16,383 pairs are 32,766 units, and the "!" added below makes 32,767, the most a cell can
    // hold.
    for (int k = 0; k < 16383; ++k) {
        longest += "🎉";
    }
    sheet->Cells(401, 1)->SetValue(longest + "!");
    // Row 401 comes after the loop, so the size line at the front is put right here; the sheet
    // still has three columns.
    expected.replace(0, std::string("size 400 3").size(), "size 401 3");
    expected += "401,1: text \"" + longest + "!\"\n";
    EXPECT_EQ(ReadWorkbook(Save(*book), "values"), expected);
}

// 65,536 rows of 13 columns is about 15 MB: past what 109 FAT sectors map, so the compound file
// needs DIFAT sectors.
TEST_F(Biff8Writer, WritesAFullSheetThatNeedsDifatSectors) {
    auto book = app_->Workbooks()->Add(excel::kLocaleEnglishUS);
    auto sheet = book->Worksheets(1);
    for (int32_t row = 1; row <= 65536; ++row) {
        sheet->Cells(row, 1)->SetNumberFormat("@");
        sheet->Cells(row, 1)->SetValue(std::to_string(row));
        for (int32_t c = 2; c <= 13; ++c) {
            sheet->Cells(row, c)->SetValue(row * 0.001 + c / 3.0);
        }
    }
    const std::string path = Save(*book);
    // 109 * 128 * 512 is 7,143,424 bytes. A smaller file would pass the checks below without
    // needing a DIFAT sector at all.
    EXPECT_GT(std::filesystem::file_size(path), 109u * 128 * 512);
    const std::string summary = ReadWorkbook(path, "summary");
    EXPECT_EQ(summary.substr(0, summary.find('\n')), "size 65536 13");
    EXPECT_NE(summary.find("65536,1: text \"65536\" @\n"), std::string::npos) << summary;
    // to_chars writes the shortest digits that read back as the same double, but no terminator, so
    // one byte is held back for it. The sum repeats the loop's expression for row 65,536 and
    // column 13, about 69.87, to get the same bits.
    char shortest[64];
    const double lastValue = 65536 * 0.001 + 13 / 3.0;
    *std::to_chars(shortest, shortest + sizeof shortest - 1, lastValue).ptr = '\0';
    EXPECT_NE(summary.find("65536,13: number " + std::string(shortest) + "\n"), std::string::npos)
        << summary.substr(summary.size() > 400 ? summary.size() - 400 : 0);
}

// No cell is ever set, so the reader has to find a sheet of no rows and no columns; an unreadable
// file would give its error text instead.
TEST_F(Biff8Writer, WritesAnEmptyWorkbook) {
    auto book = app_->Workbooks()->Add(excel::kLocaleEnglishUS);
    EXPECT_EQ(ReadWorkbook(Save(*book), "values"), "size 0 0\n");
}

} // namespace
} // namespace tarnwick::sheet
