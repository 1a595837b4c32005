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

// Fitting measures numbers by what General shows: never more than 11 characters.
TEST_P(GeneralFormat, ShowsAtMostElevenCharacters) {
    EXPECT_EQ(GeneralNumberText(GetParam().value), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralFormat,
    ::testing::Values(GeneralCase{"Zero", 0.0, "0"}, GeneralCase{"Integer", 42.0, "42"},
                      GeneralCase{"Negative", -1.5, "-1.5"},
                      GeneralCase{"SumOfTenths", 0.1 + 0.2, "0.3"},
                      GeneralCase{"Third", 1.0 / 3, "0.333333333"},
                      GeneralCase{"RoundsTheTail", 1234567.891234, "1234567.891"},
                      GeneralCase{"ElevenDigits", 12345678901.0, "12345678901"},
                      GeneralCase{"TwelveDigitsGoScientific", 123456789012.0, "1.23457E+11"},
                      GeneralCase{"Tiny", 1e-10, "1E-10"}, GeneralCase{"Huge", 1e308, "1E+308"}));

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
