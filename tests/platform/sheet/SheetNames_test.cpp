// Worksheet names made from layer names: what the application refuses, and the valid, unique
// names made instead.

#include "platform/sheet/SheetNames.h"

#include <gtest/gtest.h>

namespace tarnwick::sheet {
namespace {

// The names already taken are in others, and expected is the exact result, so a change in the
// cutting or suffix rules shows up as a different string.
struct NameCase {
    const char* name;
    std::string text;
    std::vector<std::string> others;
    std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in a
// failure; without it the struct would be dumped as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class UniqueSheetNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(UniqueSheetNames, AreValidAndUnique) {
    const NameCase& c = GetParam();
    const std::string made = UniqueSheetName(c.text, c.others);
    EXPECT_EQ(made, c.expected);
    // The made name goes back through the refusal check with the same taken names, so a row whose
    // expected text is itself invalid or taken fails too.
    EXPECT_EQ(SheetNameRefusal(made, c.others), "") << made;
}

const std::string k31(31, 'a');

// In SuffixWithinTheLimit 32 letters are cut to 31, which clashes, so two more give way to the
// suffix: 29 + 2 is 31 again. In ClashAfterCutting the taken name has 32 letters, so the cut one
// differs from it and needs no suffix. In CutBetweenCharacters 30 letters and a character of two
// units make 32, so the whole character goes and 30 letters remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, UniqueSheetNames,
    ::testing::Values(NameCase{"KeptAsItIs", "parcels", {"roads"}, "parcels"},
                      NameCase{"RefusedCharacters", "a:b\\c/d?e*f[g]h", {}, "a_b_c_d_e_f_g_h"},
                      NameCase{"ControlCharacters", "tab\there\nnew", {}, "tab_here_new"},
                      NameCase{"Apostrophes", "'quoted'", {}, "_quoted_"},
                      NameCase{"Empty", "", {}, "Sheet"}, NameCase{"CutTo31", k31 + "bcd", {}, k31},
                      NameCase{"ClashWithoutRegardToCase", "Roads", {"roads"}, "Roads_2"},
                      NameCase{"NextFreeSuffix", "roads", {"roads", "ROADS_2"}, "roads_3"},
                      NameCase{
                          "SuffixWithinTheLimit", k31 + "x", {k31}, std::string(29, 'a') + "_2"},
                      NameCase{"ClashAfterCutting", k31 + "x", {k31 + "y"}, k31},
                      // Non-ASCII letters count as one unit each; a character outside the basic
                      // plane as two, and is never cut in half.
                      NameCase{"AccentedClashIgnoringCase", "Église", {"église"}, "Église_2"},
                      NameCase{"CyrillicClashIgnoringCase", "Дороги", {"дороги"}, "Дороги_2"},
                      NameCase{"ArmenianClashIgnoringCase", "Ճանապարհ", {"ճանապարհ"}, "Ճանապարհ_2"},
                      NameCase{"CutBetweenCharacters",
                               std::string(30, 'a') + "\xF0\x9F\x97\xBA",
                               {},
                               std::string(30, 'a')},
                      NameCase{"InvalidUtf8Repaired", "ab\xFF", {}, "ab\xEF\xBF\xBD"},
                      NameCase{"ReservedName", "history", {}, "history_2"}));

struct RefusalCase {
    const char* name;
    std::string text;
    std::vector<std::string> others;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class SheetNamesRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SheetNamesRefused, SayWhy) {
    // A reason of any wording passes; an empty string would mean the name is accepted.
    EXPECT_NE(SheetNameRefusal(GetParam().text, GetParam().others), "");
}

// 32 letters are one past the limit, and the upper-case HISTORY and SHEET1 show that reserved and
// taken names are compared without regard to case.
INSTANTIATE_TEST_SUITE_P(Cases, SheetNamesRefused,
                         ::testing::Values(RefusalCase{"Empty", "", {}},
                                           RefusalCase{"ThirtyTwo", std::string(32, 'a'), {}},
                                           RefusalCase{"Bracket", "a[1]", {}},
                                           RefusalCase{"LeadingApostrophe", "'a", {}},
                                           RefusalCase{"Reserved", "HISTORY", {}},
                                           RefusalCase{"Taken", "Sheet1", {"SHEET1"}}));

} // namespace
} // namespace tarnwick::sheet
