#include "platform/UpperCase.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

struct UpperCase {
    const char* name;
    std::string text;
    std::string upper;
};

void PrintTo(const UpperCase& c, std::ostream* os) {
    *os << c.name;
}

class UnicodeUpperCaseOf : public ::testing::TestWithParam<UpperCase> {};

TEST_P(UnicodeUpperCaseOf, IsEachCharactersFullUpperCaseForm) {
    EXPECT_EQ(UnicodeUpperCase(GetParam().text), GetParam().upper);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnicodeUpperCaseOf,
    ::testing::Values(UpperCase{"Ascii", "Roads 2024_a", "ROADS 2024_A"},
                      UpperCase{"Latin", "ärzte ÿ ǆ", "ÄRZTE Ÿ Ǆ"},
                      UpperCase{"OneBecomesSeveral", "straße ﬁ ŉ", "STRASSE FI ʼN"},
                      UpperCase{"GreekFinalSigma", "σίσυφος", "ΣΊΣΥΦΟΣ"},
                      UpperCase{"CyrillicAndArmenian", "участок ճանապարհ", "УЧАСТОК ՃԱՆԱՊԱՐՀ"},
                      UpperCase{"BeyondTheBasicPlane", "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},
                      UpperCase{"WithoutLetterCase", "北区 ١٢ №", "北区 ١٢ №"},
                      // Each byte that is not UTF-8 stands as itself; the text around it is read.
                      UpperCase{"NotUtf8", "a\xE4z \xC0\xAF \xED\xA0\x80 \xE2\x82",
                                "A\xE4Z \xC0\xAF \xED\xA0\x80 \xE2\x82"}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tarnwick
