/*
 * Exercises a workbook held in memory through the excel interfaces and reads the result back
 * through SheetInspector, built on the same application, rather than through the ranges that wrote
 * it. Tables of cases drive three parameterised tests, for values as stored, addresses refused and
 * calls refused; the plain tests cover text length, the far corner, held ranges, header looks and
 * the first save. Refusals are expected as Error with a number, and in places with the exact
 * description, so a change of wording breaks tests here. Each test creates its own application, so
 * no workbook state passes between them.
 */
#include "SampleWorkbook.h"
#include "TempFolder.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/sheet/SheetApplication.h"
#include "platform/sheet/SheetInspector.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace tarnwick::sheet {
namespace {

using testing::TempFolder;

// One value written to a cell and what the cell then holds. `stored` may be of another type than
// `input`: integers come back as double, NaN as Null, an impossible date as text.
struct ConversionCase {
    const char* name;
    // When true, the cell gets the format "@" before the value is set, so the case shows which of
    // the two wins: "007" leaves "@" in place, while a date replaces it with m/d/yyyy.
    bool textFormat;
    FieldValue input;
    FieldValue stored;
    std::string numberFormat;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside ConversionCase;
// without it a failure would print the struct's raw bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << c.name;
}

class SetValueConverts : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(SetValueConverts, AsTheApplicationStoresIt) {
    const ConversionCase& c = GetParam();
    auto app = CreateSheetApplication();
    auto sheet = app->Workbooks()->Add(excel::kLocaleEnglishUS)->Worksheets(1);
    if (c.textFormat) {
        sheet->Cells(2, 3)->SetNumberFormat("@");
    }
    sheet->Cells(2, 3)->SetValue(c.input);
    const CellSnapshot cell = SheetInspector(app).Cell(2, 3);
    EXPECT_EQ(cell.value, c.stored);
    EXPECT_EQ(cell.numberFormat, c.numberFormat);
}

const double kInf = std::numeric_limits<double>::infinity();

// Text that looks like a number stays text in either cell format, so identifiers keep their zeros.
// Numbers become double, and 0.1f keeps its own float value instead of turning into 0.1. The parts
// of a date choose its format: no time gives m/d/yyyy, a time adds h:mm (the 10 seconds stay in
// the value), and 30 December 1899, day zero of the serial dates, gives h:mm:ss alone. A date that
// cannot be stored as one, such as 30 February, becomes month/day/year text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetValueConverts,
    ::testing::Values(
        ConversionCase{"Text", false, std::string("Abc"), std::string("Abc"), "General"},
        ConversionCase{"DigitsStayText", false, std::string("007"), std::string("007"), "General"},
        ConversionCase{"TextFormatKeepsZeros", true, std::string("007"), std::string("007"), "@"},
        ConversionCase{"ExponentTextStaysText", false, std::string("-1.5e3"), std::string("-1.5e3"),
                       "General"},
        ConversionCase{"CommaTextStaysText", false, std::string("1,5"), std::string("1,5"),
                       "General"},
        ConversionCase{"SpacedTextStaysText", false, std::string(" 12"), std::string(" 12"),
                       "General"},
        ConversionCase{"HugeNumericTextStaysText", false, std::string("1e999"),
                       std::string("1e999"), "General"},
        ConversionCase{"EmptyTextIsEmpty", false, std::string(""), Null{}, "General"},
        ConversionCase{"InvalidUtf8Repaired", false, std::string("a\xFF"),
                       std::string("a\xEF\xBF\xBD"), "General"},
        ConversionCase{"Int16", false, int16_t{-32768}, -32768.0, "General"},
        ConversionCase{"Int32", false, int32_t{2147483647}, 2147483647.0, "General"},
        // Past 2^53 a double cannot hold every integer: 2^53 + 1 becomes 2^53.
        ConversionCase{"Int64PastDoublePrecision", false, int64_t{9007199254740993},
                       9007199254740992.0, "General"},
        ConversionCase{"Float", false, 0.1f, static_cast<double>(0.1f), "General"},
        ConversionCase{"NegativeZero", false, -0.0, -0.0, "General"},
        ConversionCase{"NaNIsEmpty", false, std::nan(""), Null{}, "General"},
        ConversionCase{"InfinityIsEmpty", false, kInf, Null{}, "General"},
        ConversionCase{"NullIsEmpty", false, Null{}, Null{}, "General"},
        ConversionCase{"Date", false, Date{2023, 12, 31}, Date{2023, 12, 31}, "m/d/yyyy"},
        ConversionCase{"DateTime", false, Date{2024, 2, 29, 13, 45, 10},
                       Date{2024, 2, 29, 13, 45, 10}, "m/d/yyyy h:mm"},
        ConversionCase{"TimeOfDay", false, Date{1899, 12, 30, 8, 30, 0},
                       Date{1899, 12, 30, 8, 30, 0}, "h:mm:ss"},
        ConversionCase{"DateBefore1900IsText", false, Date{1850, 7, 4}, std::string("7/4/1850"),
                       "General"},
        ConversionCase{"InvalidDateIsText", false, Date{2023, 2, 30}, std::string("2/30/2023"),
                       "General"},
        ConversionCase{"DateInTextCellStaysADate", true, Date{2023, 12, 31}, Date{2023, 12, 31},
                       "m/d/yyyy"}));

// The limit counts neither bytes nor code points. 16,383 emoji make 32,766 units, so an "a" brings
// the text to 32,767 and another emoji to 32,768. In UTF-8 those emoji alone take 65,532 bytes, so
// a byte count would refuse a text that fits.
TEST(SheetApplication, CountsTextLengthInUtf16Units) {
    auto app = CreateSheetApplication();
    auto sheet = app->Workbooks()->Add(excel::kLocaleEnglishUS)->Worksheets(1);
    std::string emoji;
    for (int i = 0; i < 16383; ++i) {
        emoji += "😀"; // two UTF-16 units each
    }
    sheet->Cells(1, 1)->SetValue(emoji + "a");             // 32,767 units: fits
    sheet->Cells(1, 2)->SetValue(std::string(32767, 'x')); // fits
    // A try block instead of EXPECT_THROW, because both the number and the wording are checked.
    try {
        sheet->Cells(2, 3)->SetValue(emoji + "😀"); // 32,768 units
        FAIL() << "accepted a text longer than a cell holds";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kSpreadsheetError);
        EXPECT_EQ(e.Description(), "Cannot set the value of cell (row 2, column 3): the text has "
                                   "32,768 characters and a cell holds at most 32,767.");
    }
    // In ASCII one byte is one unit, so the same limit applies to the plain length.
    EXPECT_THROW(sheet->Cells(2, 4)->SetValue(std::string(32768, 'x')), Error);
    // A refused text must leave the cell empty, not holding the part that would have fitted.
    EXPECT_EQ(SheetInspector(app).Cell(2, 3).value, FieldValue(Null{}));
}

struct AddressCase {
    const char* name;
    int32_t row;
    int32_t column;
    const char* named; // how the description names the address
};

void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.name;
}

class CellsOutsideTheSheet : public ::testing::TestWithParam<AddressCase> {};

TEST_P(CellsOutsideTheSheet, AreRefusedWithTheAddress) {
    // Only the sheet is kept. The pointers to the application and the workbook are temporaries,
    // gone after this line, so the sheet has to stay usable without them.
    auto sheet = CreateSheetApplication()->Workbooks()->Add(excel::kLocaleEnglishUS)->Worksheets(1);
    const AddressCase& c = GetParam();
    try {
        // The address is refused when the range is asked for, before there is a value to set.
        sheet->Cells(c.row, c.column);
        FAIL() << "accepted row " << c.row << ", column " << c.column;
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kSpreadsheetError);
        EXPECT_EQ(e.Description(), std::string("There is no cell at ") + c.named +
                                       ": rows run from 1 to 1,048,576 and columns from 1 to "
                                       "16,384.");
    }
}

// Zero and -1 lie below the range, 1,048,577 and 16,385 one past its ends. The description writes
// large numbers with thousands separators, so row 1048577 is expected as 1,048,577.
INSTANTIATE_TEST_SUITE_P(
    Cases, CellsOutsideTheSheet,
    ::testing::Values(AddressCase{"RowZero", 0, 1, "row 0, column 1"},
                      AddressCase{"ColumnZero", 1, 0, "row 1, column 0"},
                      AddressCase{"NegativeRow", -1, 1, "row -1, column 1"},
                      AddressCase{"RowPastTheLargestSheet", 1048577, 1, "row 1,048,577, column 1"},
                      AddressCase{"ColumnPastTheLargestSheet", 1, 16385, "row 1, column 16,385"}));

// Both limits are inclusive. A full grid up to this corner would have 2^34 cells, so memory has to
// follow the filled cells and not the sheet's extent.
TEST(SheetApplication, HoldsTheLargestSheetsCornerInMemory) {
    auto app = CreateSheetApplication();
    auto sheet = app->Workbooks()->Add(excel::kLocaleEnglishUS)->Worksheets(1);
    sheet->Cells(1048576, 16384)->SetValue(1.5);
    // The neighbours are reached by other paths that must meet in the same grid: cell 16383 of the
    // last row is (1048576, 16383), and cell 1048575 of the last column is (1048575, 16384).
    sheet->Rows(1048576)->Cells(16383)->SetValue(std::string("left"));
    sheet->Columns(16384)->Cells(1048575)->SetValue(std::string("above"));
    const SheetInspector inspector(app);
    EXPECT_EQ(inspector.Cell(1048576, 16384).value, FieldValue(1.5));
    EXPECT_EQ(inspector.Cell(1048576, 16383).value, FieldValue(std::string("left")));
    EXPECT_EQ(inspector.Cell(1048575, 16384).value, FieldValue(std::string("above")));
    EXPECT_EQ(inspector.LastRow(), 1048576);
    EXPECT_EQ(inspector.LastColumn(), 16384);
}

// The writer drops each cell's range at once and the next one reuses it; one still held must keep
// pointing at its own cell.
TEST(SheetApplication, RangesStillHeldKeepTheirCell) {
    auto app = CreateSheetApplication();
    auto sheet = app->Workbooks()->Add(excel::kLocaleEnglishUS)->Worksheets(1);
    // Stays alive across the two Cells calls below. If they reused its object, the 2.5 set last
    // would land in (4, 3) and overwrite 4.5.
    const auto held = sheet->Cells(2, 1);
    sheet->Cells(3, 2)->SetValue(3.5);
    sheet->Cells(4, 3)->SetValue(4.5);
    held->SetValue(2.5);
    const SheetInspector inspector(app);
    EXPECT_EQ(inspector.Cell(2, 1).value, FieldValue(2.5));
    EXPECT_EQ(inspector.Cell(3, 2).value, FieldValue(3.5));
    EXPECT_EQ(inspector.Cell(4, 3).value, FieldValue(4.5));
}

struct RefusalCase {
    const char* name;
    // Gets both the workbook and its first sheet, so one table covers calls on either.
    std::function<void(excel::IWorkbook&, excel::IWorksheet&)> call;
    // The number is what each case fixes; of the description the test asks only that it is not
    // empty.
    int32_t number;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class CallsTheApplicationRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CallsTheApplicationRefuses, RaiseItsError) {
    // The workbook is held in a variable because the call receives plain references to it and to
    // its sheet.
    auto book = CreateSheetApplication()->Workbooks()->Add(excel::kLocaleEnglishUS);
    auto sheet = book->Worksheets(1);
    try {
        GetParam().call(*book, *sheet);
        FAIL() << "the call was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), GetParam().number) << e.Description();
        EXPECT_FALSE(e.Description().empty());
    }
}

// Several cases sit just outside a limit: a second sheet where a new workbook has one, colour 57
// of a palette of 56, a format of 256 characters. The added sheet clashes with the first one's
// default name, which differs from SHEET1 in case only. Setting the value of a whole row has its
// own number, kNotBuiltYet, so a caller can tell it from a wrong argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallsTheApplicationRefuses,
    ::testing::Values(
        RefusalCase{"SecondWorksheet",
                    [](excel::IWorkbook& b, excel::IWorksheet&) { b.Worksheets(2); },
                    errors::kSubscriptOutOfRange},
        RefusalCase{
            "NameTakenIgnoringCase",
            [](excel::IWorkbook& b, excel::IWorksheet&) { b.AddWorksheet()->SetName("SHEET1"); },
            errors::kSpreadsheetError},
        RefusalCase{"NameWithABracket",
                    [](excel::IWorkbook&, excel::IWorksheet& s) { s.SetName("roads[1]"); },
                    errors::kSpreadsheetError},
        RefusalCase{"FontColourPastThePalette",
                    [](excel::IWorkbook&, excel::IWorksheet& s) {
                        s.Cells(1, 1)->Font()->SetColorIndex(57);
                    },
                    errors::kSpreadsheetError},
        RefusalCase{"InteriorColourZero",
                    [](excel::IWorkbook&, excel::IWorksheet& s) {
                        s.Cells(1, 1)->Interior()->SetColorIndex(0);
                    },
                    errors::kSpreadsheetError},
        RefusalCase{"UnknownLineStyle",
                    [](excel::IWorkbook&, excel::IWorksheet& s) {
                        s.Cells(1, 1)->Borders()->SetLineStyle(99);
                    },
                    errors::kSpreadsheetError},
        RefusalCase{"AutoFitOnACell",
                    [](excel::IWorkbook&, excel::IWorksheet& s) { s.Cells(1, 1)->AutoFit(); },
                    errors::kSpreadsheetError},
        RefusalCase{"UnknownAccessMode",
                    [](excel::IWorkbook& b, excel::IWorksheet&) {
                        // The 7 stands where the access mode goes, xlNoChange in the ordinary
                        // saves.
                        b.SaveAs("/tmp/never-written.xls", 7, excel::xlLocalSessionChanges,
                                 excel::kLocaleEnglishUS);
                    },
                    errors::kSpreadsheetError},
        RefusalCase{"FormatLongerThan255",
                    [](excel::IWorkbook&, excel::IWorksheet& s) {
                        s.Cells(1, 1)->SetNumberFormat(std::string(256, '0'));
                    },
                    errors::kSpreadsheetError},
        RefusalCase{"ValueOfAWholeRow",
                    [](excel::IWorkbook&, excel::IWorksheet& s) { s.Rows(1)->SetValue(1.0); },
                    errors::kNotBuiltYet}));

TEST(SheetApplication, KeepsTheHeaderLookTheExporterSets) {
    auto app = CreateSheetApplication();
    auto sheet = app->Workbooks()->Add(excel::kLocaleEnglishUS)->Worksheets(1);
    sheet->Cells(1, 1)->SetValue(std::string("ID"));
    sheet->Cells(1, 2)->SetValue(std::string("Name"));
    sheet->Cells(2, 1)->SetValue(1.0);
    sheet->Cells(2, 2)->SetValue(std::string("A much longer name than the header"));
    // Styles three columns although two hold values, which makes (1, 3) a formatted cell without
    // content.
    testing::StyleHeaderAndFit(*sheet, 3);
    const SheetInspector inspector(app);
    // Starts from a default snapshot and sets just the header's looks, so comparing whole
    // snapshots also catches a look that nobody asked for.
    CellSnapshot header;
    header.value = std::string("ID");
    header.bold = true;
    header.borderLineStyle = excel::xlContinuous;
    header.interiorColorIndex = 15;
    EXPECT_EQ(inspector.Cell(1, 1), header);
    // The row below the header must stay plain: everything but the value is at its default.
    EXPECT_EQ(inspector.Cell(2, 1), CellSnapshot{1.0});
    // Column 3 has only the looks of an empty header cell: it keeps the default width.
    EXPECT_EQ(inspector.Cell(1, 3).value, FieldValue(Null{}));
    EXPECT_TRUE(inspector.Cell(1, 3).bold);
    EXPECT_DOUBLE_EQ(inspector.ColumnWidth(3), 8.43);
    // Widths are compared with each other, not with fixed numbers, which would tie the test to one
    // way of measuring text. The longest text in column 1 has 2 characters and in column 2 it has
    // 34, so three times is a loose bound.
    EXPECT_LT(inspector.ColumnWidth(1), inspector.ColumnWidth(2));
    EXPECT_GT(inspector.ColumnWidth(2), 3 * inspector.ColumnWidth(1));
    // A new application starts hidden, and styling or fitting does not show it.
    EXPECT_TRUE(inspector.ApplicationVisible() == false);
}

TEST(SheetApplication, WritesNothingUntilSaveAsAndTellsTheHost) {
    TempFolder folder;
    // Declared before the application because the callback refers to it; it is then destroyed
    // after the application.
    std::vector<std::string> saved;
    auto app =
        CreateSheetApplication(SheetEvents{[&](const std::string& p) { saved.push_back(p); }});
    auto book = testing::FillSampleWorkbook(*app);
    EXPECT_TRUE(app->Visible());
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    EXPECT_EQ(SheetInspector(app).SavedPath(), "");

    const std::string path = folder.File("layer.xls");
    book->SaveAs(path, excel::xlNoChange, excel::xlLocalSessionChanges, excel::kLocaleEnglishUS);
    // One save gives one call, with the path exactly as it was passed.
    EXPECT_EQ(saved, std::vector<std::string>{path});
    EXPECT_EQ(SheetInspector(app).SavedPath(), path);
    // Listing the whole folder also shows that no temporary file was left beside the workbook.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"layer.xls"});
}

} // namespace
} // namespace tarnwick::sheet
