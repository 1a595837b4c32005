// Rows made in a block and placed whole give the workbook that the same cells given one by one
// through Cells give, byte for byte, in either format, and the same refusals.

#include "ExternalReaders.h"
#include "TempFolder.h"
#include "platform/Error.h"
#include "platform/sheet/SheetApplication.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tarnwick::sheet {
namespace {

using testing::ReadFile;
using testing::TempFolder;

// One cell's steps: a text format or not, then a value or none.
struct Step {
    // Counted from 0. ByCells adds the first sheet row itself, while a block gets that row only
    // when it is placed.
    int32_t row; // from the block's first
    int32_t column;
    bool textFormat;
    FieldValue value;
    // False for a step that sets a format and leaves the cell without a value.
    bool hasValue = true;
};

// Every kind of value the writer gives, on rows that repeat a cell as vertex rows repeat the
// identifier.
std::vector<Step> Steps(int32_t rows) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Step> steps;
    for (int32_t r = 0; r < rows; ++r) {
        // Above 2^53 a double no longer holds every whole number: for r = 0 this is
        // 9007199254740993, which a double cannot represent.
        const int64_t big = (int64_t{1} << 53) + 1 + r;
        steps.push_back(
            {r, 1, true, FieldValue(r % 3 == 0 ? FieldValue(big) : FieldValue(int64_t{r}))});
        steps.push_back({r, 2, false, FieldValue(r * 0.1)});
        // Every fifth text is empty; the others mix Cyrillic with the byte 0xFF, which is not
        // valid in UTF-8.
        steps.push_back(
            {r, 3, true,
             FieldValue(std::string(r % 5 == 0 ? "" : "Озеро \xff" + std::to_string(r)))});
        steps.push_back({r, 4, true, FieldValue(Null{})});
        steps.push_back({r, 5, false, FieldValue(nan)});
        steps.push_back({r, 6, true, FieldValue(Date{2020, 1 + r % 12, 1 + r % 28})});
        // A date before 1900, where the serial dates of a workbook begin.
        steps.push_back({r, 7, false, FieldValue(Date{1850, 7, 4})});
        // December 30, 1899 is day zero of the usual serial dates, which leaves only the time of
        // day.
        steps.push_back({r, 8, false, FieldValue(Date{1899, 12, 30, 13, 5, 7})});
        steps.push_back({r, 9, false, FieldValue(Date{2001, 2, 3, 4, 5, 0})});
        steps.push_back({r, 10, true, Null{}, false});
        steps.push_back({r, 11, false, FieldValue(int16_t{7})});
        // On rows 1, 5, 9 and so on the cell gets a second value, so the later value must replace
        // the earlier one in the same way on both paths.
        if (r % 4 == 1) {
            // The first vertex on the feature's row: column 1 again, without a format.
            steps.push_back({r, 1, false, FieldValue(big)});
        }
    }
    return steps;
}

// The reference path: each step goes straight to its cell, format before value, in the order
// ByBlock uses.
void ByCells(excel::IWorksheet& sheet, int32_t first, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        if (step.textFormat) {
            sheet.Cells(first + step.row, step.column)->SetNumberFormat("@");
        }
        if (step.hasValue) {
            sheet.Cells(first + step.row, step.column)->SetValue(step.value);
        }
    }
}

// The same steps gathered in a block and placed in one call. The block knows only its own row
// numbers, so row 0 lands on sheet row first.
void ByBlock(excel::IWorksheet& sheet, int32_t first, const std::vector<Step>& steps,
             int32_t rows) {
    auto block = sheet.NewRowBlock();
    ASSERT_TRUE(block);
    for (const Step& step : steps) {
        if (step.textFormat) {
            block->SetTextFormat(step.row, step.column);
        }
        if (step.hasValue) {
            block->SetValue(step.row, step.column, step.value);
        }
    }
    sheet.PlaceRows(first, *block, rows);
}

// Writes one workbook by either path and returns the file's bytes. Everything except the way rows
// are given is the same, so a difference between two results comes from ByCells or ByBlock.
std::string Saved(bool byBlock, int32_t rows, const std::string& path) {
    auto app = CreateSheetApplication({}, SheetSettings{3});
    auto book = app->Workbooks()->Add(excel::kLocaleEnglishUS);
    auto sheet = book->Worksheets(1);
    sheet->Cells(1, 1)->SetValue(std::string("ID"));
    // In blocks of 700 rows, as batches come.
    for (int32_t first = 2; first < rows + 2; first += 700) {
        // The last block is cut short: for 3,000 rows the blocks start at 2, 702, 1402, 2102 and
        // 2802, and the last holds 3002 - 2802 = 200 rows.
        const int32_t count = std::min(700, rows + 2 - first);
        const auto steps = Steps(count);
        if (byBlock) {
            ByBlock(*sheet, first, steps, count);
        } else {
            ByCells(*sheet, first, steps);
        }
    }
    // Fitted widths depend on the text measured in each column, so comparing the files also
    // compares what both paths measured.
    for (int32_t column = 1; column <= 11; ++column) {
        sheet->Columns(column)->AutoFit();
    }
    book->SaveAs(path, excel::xlNoChange, excel::xlLocalSessionChanges, excel::kLocaleEnglishUS);
    return ReadFile(path);
}

struct FileCase {
    const char* extension;
    int32_t rows;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.rows << " rows as ." << c.extension;
}

class PlacedRows : public ::testing::TestWithParam<FileCase> {};

TEST_P(PlacedRows, GiveTheFileThatCellsOneByOneGive) {
    TempFolder folder;
    const FileCase& c = GetParam();
    const std::string cells =
        Saved(false, c.rows, folder.File(std::string("cells.") + c.extension));
    const std::string block = Saved(true, c.rows, folder.File(std::string("block.") + c.extension));
    EXPECT_FALSE(cells.empty());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files on failure.
    EXPECT_TRUE(cells == block) << "the files differ";
}

INSTANTIATE_TEST_SUITE_P(Formats, PlacedRows,
                         ::testing::Values(FileCase{"xls", 3000}, FileCase{"xlsx", 3000},
                                           // Past the .xls rows, where rows are written out.
                                           FileCase{"xlsx", 80000}),
                         [](const auto& test) {
                             // GoogleTest allows only letters, digits and underscores here, giving
                             // names such as xlsx_80000.
                             return std::string(test.param.extension) + "_" +
                                    std::to_string(test.param.rows);
                         });

TEST(PlacedRows, RefuseATextTooLongWithTheCellsAddress) {
    auto app = CreateSheetApplication();
    auto sheet = app->Workbooks()->Add(excel::kLocaleEnglishUS)->Worksheets(1);
    auto block = sheet->NewRowBlock();
    block->SetValue(0, 1, std::string("fits"));
    // 40,000 characters are more than the 32,767 an Excel cell holds. The block takes the text
    // here, and the refusal is expected at PlaceRows.
    block->SetValue(1, 2, std::string(40000, 'x'));
    std::string byCell;
    try {
        // Gives the message to compare with. Row 1 of a block placed at row 8 is sheet row 9, so
        // both messages must name the same cell.
        sheet->Cells(9, 2)->SetValue(std::string(40000, 'x'));
    } catch (const Error& e) {
        byCell = e.Description();
    }
    try {
        sheet->PlaceRows(8, *block, 2);
        FAIL() << "placed";
    } catch (const Error& e) {
        EXPECT_EQ(e.Description(), byCell);
    }
}

} // namespace
} // namespace tarnwick::sheet
