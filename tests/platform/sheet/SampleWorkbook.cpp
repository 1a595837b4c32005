/*
 * Holds one small sheet of test data and the texts its readers should give for it.
 * FillSampleWorkbook writes the cells into a new workbook and styles it, while
 * ExpectedSampleValues and ExpectedSampleCsv state the same cells by hand. Nothing in the code
 * ties these together, so a changed cell needs a matching change in both texts.
 */
#include "SampleWorkbook.h"

#include <cmath>
#include <limits>
#include <vector>

namespace tarnwick::sheet::testing {

namespace {

// Rows and columns count from 1. textFormat is separate from the value's type: a string without it
// must still be kept as a text.
struct SampleCell {
    int32_t row;
    int32_t column;
    FieldValue value;
    bool textFormat = false;
};

std::vector<SampleCell> SampleCells() {
    const double inf = std::numeric_limits<double>::infinity();
    // The values sit at the edges of their types. 536870911 and 536870912 lie on either side of
    // the largest signed 30-bit integer, and -536870913 is one below the smallest. Row 5 collects
    // what has no number or text to show: empty strings, a NaN and both infinities.
    return {
        {1, 1, std::string("ID")},
        {1, 2, std::string("Name")},
        {1, 3, std::string("Area")},
        {1, 4, std::string("Count")},
        {1, 5, std::string("Surveyed")},
        {2, 1, std::string("007"), true},
        {2, 2, std::string("Москва")},
        {2, 3, 0.1 + 0.2},
        {2, 4, int16_t{-32768}},
        {2, 5, Date{2023, 12, 31}},
        {3, 1, std::string("0042"), true},
        {3, 2, std::string("東京都")},
        {3, 3, 1.0 / 3},
        {3, 4, int32_t{2147483647}},
        {3, 5, Date{2024, 2, 29, 13, 45, 10}},
        {4, 1, std::string("A-1"), true},
        {4, 2, std::string("😀 emoji 👍🏽")},
        {4, 3, 5e-324},
        {4, 4, int64_t{9007199254740993}}, // 2^53 + 1: a double holds 2^53
        {4, 5, Null{}},
        {5, 1, std::string(""), true},
        {5, 2, std::string("")},
        {5, 3, std::nan("")},
        {5, 4, -inf},
        {5, 5, inf},
        {6, 1, std::string("008")}, // no text format, and still a text
        {6, 2, std::string("1e3")},
        {6, 3, 1e308},
        {6, 4, int32_t{536870911}}, // largest 30-bit integer
        {6, 5, int32_t{536870912}},
        {7, 1, std::string("Zürich"), true},
        {7, 2, std::string("tab\there")},
        {7, 3, -0.5},
        {7, 4, int64_t{-536870913}},
        {7, 5, float{0.1f}},
    };
}

} // namespace

// Call this after the cells are filled, since the fitted width comes from what the column holds.
void StyleHeaderAndFit(excel::IWorksheet& sheet, int32_t columns) {
    for (int32_t c = 1; c <= columns; ++c) {
        sheet.Cells(1, c)->Font()->SetBold(true);
        sheet.Cells(1, c)->Borders()->SetLineStyle(excel::xlContinuous);
        sheet.Cells(1, c)->Font()->SetColorIndex(excel::xlColorIndexAutomatic);
        // Reaches the same cell (1, c) by way of its row. Colour 15 reads back as the grey C0C0C0
        // from an .xlsx file and as palette entry 22 from an .xls one.
        sheet.Rows(1)->Cells(c)->Interior()->SetColorIndex(15);
        // Fitted after the bold is set, because bold text is wider.
        sheet.Columns(c)->AutoFit();
    }
}

std::shared_ptr<excel::IWorkbook> FillSampleWorkbook(excel::IApplication& application) {
    auto workbook = application.Workbooks()->Add(excel::kLocaleEnglishUS);
    auto sheet = workbook->Worksheets(1);
    sheet->Application()->SetVisible(true, excel::kLocaleEnglishUS);
    for (const SampleCell& cell : SampleCells()) {
        // The format goes on before the value, the order Excel itself needs: it would turn "007"
        // into 7 in a cell not yet formatted as text.
        if (cell.textFormat) {
            sheet->Cells(cell.row, cell.column)->SetNumberFormat("@");
        }
        sheet->Cells(cell.row, cell.column)->SetValue(cell.value);
    }
    StyleHeaderAndFit(*sheet, 5);
    return workbook;
}

// Cells that come out blank have no line: the Null in 4,5 and all of row 5. The size still counts
// seven rows. 2^53 + 1 comes back as 9007199254740992.0, and the float 0.1 with the digits it has
// as a double.
std::string ExpectedSampleValues() {
    return std::string("size 7 5\n"
                       "1,1: text \"ID\"\n"
                       "1,2: text \"Name\"\n"
                       "1,3: text \"Area\"\n"
                       "1,4: text \"Count\"\n"
                       "1,5: text \"Surveyed\"\n"
                       "2,1: text \"007\" @\n"
                       "2,2: text \"Москва\"\n"
                       "2,3: number 0.30000000000000004\n") +
           "2,4: number -32768.0\n"
           "2,5: date 2023-12-31T00:00:00\n"
           "3,1: text \"0042\" @\n"
           "3,2: text \"東京都\"\n"
           "3,3: number 0.3333333333333333\n"
           "3,4: number 2147483647.0\n"
           "3,5: date 2024-02-29T13:45:10\n"
           "4,1: text \"A-1\" @\n"
           "4,2: text \"😀 emoji 👍🏽\"\n"
           "4,3: number 5e-324\n"
           "4,4: number 9007199254740992.0\n"
           "6,1: text \"008\"\n"
           "6,2: text \"1e3\"\n"
           "6,3: number 1e+308\n"
           "6,4: number 536870911.0\n"
           "6,5: number 536870912.0\n"
           "7,1: text \"Zürich\" @\n"
           "7,2: text \"tab\\there\"\n"
           "7,3: number -0.5\n"
           "7,4: number -536870913.0\n"
           "7,5: number 0.10000000149011612\n";
}

// LibreOffice shows at most 15 digits here, so 0.1 + 0.2 reads 0.3. The blank row 5 still takes a
// line of four tabs, and the text with a tab inside is quoted because the tab separates the
// columns.
std::string ExpectedSampleCsv() {
    return "ID\tName\tArea\tCount\tSurveyed\n"
           "007\tМосква\t0.3\t-32768\t12/31/2023\n"
           "0042\t東京都\t0.333333333333333\t2147483647\t02/29/2024 13:45:10\n"
           "A-1\t😀 emoji 👍🏽\t5E-324\t9.00719925474099E+015\t\n"
           "\t\t\t\t\n"
           "008\t1e3\t1E+308\t536870911\t536870912\n"
           "Zürich\t\"tab\there\"\t-0.5\t-536870913\t0.100000001490116\n";
}

} // namespace tarnwick::sheet::testing
