/*
 * Checks, with one table of texts, the function that turns CR LF pairs, lone carriage returns and
 * lone line feeds each into one line feed.
 */
#include "platform/console/ConsoleText.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tarnwick {
namespace {

struct LinesCase {
    const char* name;
    const char* text;
    const char* lines;
};

void PrintTo(const LinesCase& c, std::ostream* out) {
    *out << c.name;
}

class ConsoleLinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ConsoleLinesTest, TurnsEveryLineBreakIntoOne) {
    EXPECT_EQ(ConsoleLines(GetParam().text), GetParam().lines);
}

// Only CR followed by LF counts as a pair. In the opposite order, "a\n\rb", the two characters are
// separate breaks and give two line feeds. A trailing break is kept, and empty text stays empty.
INSTANTIATE_TEST_SUITE_P(Texts, ConsoleLinesTest,
                         ::testing::Values(LinesCase{"CrLf", "a\r\nb", "a\nb"},
                                           LinesCase{"TwoCrLf", "a\r\n\r\nb", "a\n\nb"},
                                           LinesCase{"LoneCr", "a\rb", "a\nb"},
                                           LinesCase{"LoneLf", "a\nb", "a\nb"},
                                           LinesCase{"LfCr", "a\n\rb", "a\n\nb"},
                                           LinesCase{"TrailingCrLf", "a\r\n", "a\n"},
                                           LinesCase{"Empty", "", ""}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tarnwick
