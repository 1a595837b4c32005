/*
 * Checks what a console screen writes to a stream while long work runs: a progress bar, a plain
 * feature count or numeric lines. The fixture hands the screen a string stream and a hand-moved
 * clock, so a test compares exact output, escape sequences included, without sleeping. Tests set
 * the total and the hourglass pointer first, then report progress, and going back to the default
 * pointer ends the display. Two parameterised suites cover the settings that keep the screen
 * silent and the text of the bar alone.
 */
#include "platform/console/ConsoleScreen.h"

#include <gtest/gtest.h>
#include <ostream>
#include <sstream>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

// A terminal on a string, with a clock the test moves.
class ConsoleScreenOnTerminal : public ::testing::Test {
protected:
    ConsoleScreen MakeScreen(bool terminal = true, bool quiet = false) {
        // The clock reads now_ through the captured fixture, so a later change to now_ reaches a
        // screen already made. The screen also writes to out_, so it must not outlive the fixture.
        return ConsoleScreen(out_, terminal, quiet, [this] { return now_; });
    }

    std::ostringstream out_;
    std::chrono::steady_clock::time_point now_{};
};

TEST_F(ConsoleScreenOnTerminal, DrawsTheBarWhileTheHourglassIsOnAndClearsItAfter) {
    ConsoleScreen screen = MakeScreen();
    screen.SetTotal(4);
    screen.SetMousePointer(pointer::kHourglass);
    screen.Progress(1);
    EXPECT_TRUE(screen.BarShown());
    screen.SetMousePointer(pointer::kDefault);
    EXPECT_FALSE(screen.BarShown());
    // The bar has 30 cells and rounds down: 1 of 4 is 7.5 cells, drawn as 7. Erasing to the line's
    // end comes after the text, so that nothing of a longer earlier text stays.
    EXPECT_EQ(out_.str(), "\r[#######.......................] 1 / 4 25%\x1b[K"
                          "\r\x1b[K");
    EXPECT_EQ(screen.MousePointer(), pointer::kDefault);
}

TEST_F(ConsoleScreenOnTerminal, RedrawsAtMostTenTimesASecondButAlwaysAtTheEnd) {
    ConsoleScreen screen = MakeScreen();
    screen.SetTotal(1000);
    screen.SetMousePointer(pointer::kHourglass);
    screen.Progress(1);
    // At 50 ms after the first drawing, 2 is dropped. At 110 ms, 3 is drawn. The 1000 comes at the
    // same instant as 3 and is drawn all the same, because it reaches the total.
    now_ += 50ms;
    screen.Progress(2);
    now_ += 60ms;
    screen.Progress(3);
    screen.Progress(1000);
    const std::string drawn = out_.str();
    EXPECT_NE(drawn.find(" 1 / 1000 "), std::string::npos);
    EXPECT_EQ(drawn.find(" 2 / 1000 "), std::string::npos);
    EXPECT_NE(drawn.find(" 3 / 1000 "), std::string::npos);
    EXPECT_NE(drawn.find(" 1000 / 1000 100%"), std::string::npos);
}

TEST_F(ConsoleScreenOnTerminal, WithoutEscapeSequencesBlanksWhatItDrew) {
    ConsoleScreen screen(
        out_, true, false, [this] { return now_; }, false);
    screen.SetMousePointer(pointer::kHourglass);
    screen.Progress(12);
    now_ += 1s;
    screen.Progress(7);
    screen.SetMousePointer(pointer::kDefault);
    // Without an erase sequence spaces must cover the old text. "12 features" has 11 characters
    // and "7 features" 10, so one space follows the latter, and the final clearing writes 11
    // spaces and returns to the line's start.
    EXPECT_EQ(out_.str(), "\r12 features"
                          "\r7 features "
                          "\r           \r");
}

TEST_F(ConsoleScreenOnTerminal, AnUnknownTotalShowsTheCountAlone) {
    ConsoleScreen screen = MakeScreen();
    screen.SetMousePointer(pointer::kHourglass);
    screen.Progress(7);
    EXPECT_EQ(out_.str(), "\r7 features\x1b[K");
}

TEST_F(ConsoleScreenOnTerminal, NumericLinesOnAnyStreamEvenQuietAtMostTenASecondAndTheLast) {
    // Neither a terminal nor allowed to speak: numeric lines must come through in spite of both.
    ConsoleScreen screen = MakeScreen(false, true);
    screen.SetNumericLines(true);
    screen.SetTotal(1000);
    screen.Progress(1); // before the hourglass: nothing
    screen.SetMousePointer(pointer::kHourglass);
    screen.Progress(2);
    now_ += 50ms;
    screen.Progress(3);
    now_ += 60ms;
    screen.Progress(4);
    screen.Progress(1000);
    screen.SetMousePointer(pointer::kDefault);
    // The hourglass is off by now, so this second report of the end adds no line.
    screen.Progress(1000);
    EXPECT_EQ(out_.str(), "progress 2 1000\nprogress 4 1000\nprogress 1000 1000\n");
    EXPECT_FALSE(screen.BarShown());
}

struct SilentCase {
    const char* name;
    bool terminal;
    bool quiet;
    int16_t pointer;
};

// GoogleTest finds this by argument lookup and prints the case's name in failures instead of its
// bytes.
void PrintTo(const SilentCase& c, std::ostream* out) {
    *out << c.name;
}

class ConsoleScreenSilent : public ConsoleScreenOnTerminal,
                            public ::testing::WithParamInterface<SilentCase> {};

TEST_P(ConsoleScreenSilent, DrawsNothing) {
    const SilentCase& c = GetParam();
    ConsoleScreen screen = MakeScreen(c.terminal, c.quiet);
    screen.SetTotal(10);
    screen.SetMousePointer(c.pointer);
    screen.Progress(5);
    // Leaving the hourglass must not write a clearing sequence either where nothing was drawn.
    screen.SetMousePointer(pointer::kDefault);
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(screen.MousePointer(), pointer::kDefault);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ConsoleScreenSilent,
    ::testing::Values(SilentCase{"NotATerminal", false, false, pointer::kHourglass},
                      SilentCase{"Quiet", true, true, pointer::kHourglass},
                      SilentCase{"DefaultPointer", true, false, pointer::kDefault}),
    [](const auto& test) { return std::string(test.param.name); });

struct BarCase {
    const char* name;
    int64_t done;
    int64_t total;
    const char* text;
};

void PrintTo(const BarCase& c, std::ostream* out) {
    *out << c.name;
}

class ConsoleScreenBarText : public ::testing::TestWithParam<BarCase> {};

TEST_P(ConsoleScreenBarText, ShowsDoneTotalAndPercentage) {
    EXPECT_EQ(ConsoleScreen::BarText(GetParam().done, GetParam().total), GetParam().text);
}

// One third gives 10 of 30 cells and 33%. Past the total, cells and percentage stop at full while
// the count stays true, and a total of zero or less leaves only the count. The large case exceeds
// 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Counts, ConsoleScreenBarText,
    ::testing::Values(BarCase{"Start", 0, 3, "[..............................] 0 / 3 0%"},
                      BarCase{"Third", 1, 3, "[##########....................] 1 / 3 33%"},
                      BarCase{"Done", 3, 3, "[##############################] 3 / 3 100%"},
                      BarCase{"PastAnEstimate", 5, 3,
                              "[##############################] 5 / 3 100%"},
                      BarCase{"Unknown", 12, -1, "12 features"},
                      BarCase{"ZeroTotal", 0, 0, "0 features"},
                      BarCase{"Large", 5'000'000'000, 10'000'000'000,
                              "[###############...............] 5000000000 / 10000000000 50%"}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tarnwick
