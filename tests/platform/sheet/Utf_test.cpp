/*
 * Checks that repairing UTF-8 leaves valid text alone and marks broken bytes with U+FFFD, and that
 * UTF-16 lengths and conversion agree on characters outside the basic plane.
 */
#include "platform/sheet/Utf.h"

#include <gtest/gtest.h>

namespace tarnwick::sheet {
namespace {

struct RepairCase {
    const char* name;
    std::string input;
    std::string repaired;
};

void PrintTo(const RepairCase& c, std::ostream* os) {
    *os << c.name;
}

class RepairUtf8Case : public ::testing::TestWithParam<RepairCase> {};

TEST_P(RepairUtf8Case, ReplacesOnlyInvalidSequences) {
    EXPECT_EQ(RepairUtf8(GetParam().input), GetParam().repaired);
}

const std::string kFffd = "\xEF\xBF\xBD";

// Each byte of a broken sequence gets its own mark: the cut E8 AA gives two, the surrogate ED A0
// 80 three. The Nul case passes its length, since a plain literal would end at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepairUtf8Case,
    ::testing::Values(RepairCase{"Valid", "Ж語😀", "Ж語😀"},
                      RepairCase{"LoneContinuation",
                                 "a\x80"
                                 "b",
                                 "a" + kFffd + "b"},
                      RepairCase{"Truncated", "\xE8\xAA", kFffd + kFffd},
                      RepairCase{"Overlong", "\xC0\xAF", kFffd + kFffd},
                      RepairCase{"Surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
                      RepairCase{"PastUnicode", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
                      RepairCase{"Nul", std::string("a\0b", 3), std::string("a\0b", 3)}));

// One unit each for the first three characters and two for the emoji make 5.
TEST(Utf, CountsAndConvertsUtf16Units) {
    EXPECT_EQ(Utf16Length("aЖ語😀"), 5u);
    EXPECT_EQ(ToUtf16("aЖ語😀"), u"aЖ語😀");
}

} // namespace
} // namespace tarnwick::sheet
