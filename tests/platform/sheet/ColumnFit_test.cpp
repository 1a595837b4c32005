#include "platform/sheet/ColumnFit.h"

#include <gtest/gtest.h>

namespace tarnwick::sheet {
namespace {

struct GeneralCase {
    const char* name;
    double value;
    const char* shown;
};

void PrintTo(const GeneralCase& c, std::ostream* os) {
    *os << c.name;
}

class GeneralFormat : public ::testing::TestWithParam<GeneralCase> {};

// Fitting measures numbers by what General shows in a column wide enough for them; the figures
// are LibreOffice's.
TEST_P(GeneralFormat, ShowsTheNumberInAWideEnoughColumn) {
    EXPECT_EQ(GeneralNumberText(GetParam().value), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralFormat,
    ::testing::Values(
        GeneralCase{"Zero", 0.0, "0"}, GeneralCase{"Integer", 42.0, "42"},
        GeneralCase{"Negative", -1.5, "-1.5"}, GeneralCase{"SumOfTenths", 0.1 + 0.2, "0.3"},
        GeneralCase{"Third", 1.0 / 3, "0.333333333333333"},
        GeneralCase{"AreaOfAMillionSquareKilometres", 1018178177822.7, "1018178177822.7"},
        GeneralCase{"FifteenDigits", 5792.42263319183417, "5792.42263319183"},
        GeneralCase{"NegativeCoordinate", -10613490.82759864, "-10613490.8275986"},
        GeneralCase{"WholeNumberHeldExactly", 1234567890123456.0, "1234567890123456"},
        GeneralCase{"WholeNumberPastExact", 9007199254740992.0, "9.00719925474099E+015"},
        GeneralCase{"Huge", 1e308, "1E+308"}, GeneralCase{"NegativeHuge", -1.5e20, "-1.5E+020"},
        GeneralCase{"RoundsUpToTheNextPowerOfTen", 999.9999999999999, "1000"},
        GeneralCase{"RoundsUpToTheNextExponent", 9.999999999999999e20, "1E+021"},
        GeneralCase{"NegativeSmallScientificIsLonger", -1.2345e-5, "-1.2345E-005"},
        GeneralCase{"Small", 0.000123456789, "0.000123456789"},
        // Below 0.0001 readers differ on the form; the longer one fits either.
        GeneralCase{"SmallFixedIsLonger", 1.234e-8, "0.00000001234"},
        GeneralCase{"SmallScientificIsLonger", 1.23456789e-5, "1.23456789E-005"},
        GeneralCase{"Tiny", 1e-10, "1E-010"}));

TEST(ColumnFit, ShownWidthFollowsTheNumberFormat) {
    // A date serial shows as the date, a fixed format its decimals, General the digits.
    EXPECT_EQ(ShownNumberText(45285.0, "m/d/yyyy"), "12/25/2023");
    EXPECT_EQ(ShownNumberText(0.5, "h:mm:ss"), "12:00:00");
    EXPECT_EQ(ShownNumberText(2.5, "0.000"), "2.500");
    EXPECT_EQ(ShownNumberText(1018178177822.7, "General"), "1018178177822.7");
    EXPECT_DOUBLE_EQ(ShownWidth(1018178177822.7, "General", false),
                     TextWidth("1018178177822.7", false));
    EXPECT_DOUBLE_EQ(ShownWidth("Area", true), TextWidth("Area", true));
}

TEST(ColumnFit, WidthGrowsWithTextAndWideCharacters) {
    EXPECT_DOUBLE_EQ(TextWidth("0000", false), 4.0); // the unit is the digit
    EXPECT_LT(TextWidth("iiii", false), TextWidth("WWWW", false));
    EXPECT_LT(TextWidth("Name", false), TextWidth("Name", true));
    EXPECT_GT(TextWidth("東京", false), TextWidth("ab", false) * 1.5);
    EXPECT_DOUBLE_EQ(TextWidth("😀", false), TextWidth("😀\xEF\xB8\x8F", false)); // selector
    EXPECT_DOUBLE_EQ(FittedColumnWidth(1e6), kMaxColumnWidth);
}

TEST(ColumnFit, StatesWidthsAsBiff8Does) {
    // The default 8.43 characters is 64 pixels with the margins: 2,340 in COLINFO.
    EXPECT_EQ(Biff8ColumnWidth(kDefaultColumnWidth), 2340);
    EXPECT_EQ(Biff8ColumnWidth(kMaxColumnWidth), 65462);
}

} // namespace
} // namespace tarnwick::sheet
