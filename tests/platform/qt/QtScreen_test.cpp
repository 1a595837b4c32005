/*
 * Checks the wait cursor and the limit on repaints during long work. The screen gets its clock and
 * its repaint action as callbacks, so a test moves time by changing now and counts repaints
 * without sleeping or drawing.
 */
#include "platform/qt/QtScreen.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;

class QtScreenTest : public ::testing::Test {
protected:
    qt::QtScreen screen{[this] { return now; }, [this] { ++repaints; }};
    std::chrono::steady_clock::time_point now{};
    int repaints = 0;
};

TEST_F(QtScreenTest, HourglassIsTheWaitCursorUntilThePointerGoesBack) {
    screen.SetMousePointer(pointer::kHourglass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(screen.MousePointer(), pointer::kHourglass);

    // Qt stacks override cursors and each needs its own restore. A second push here would leave
    // the wait cursor up after the single return to default.
    screen.SetMousePointer(pointer::kHourglass);
    screen.SetMousePointer(pointer::kDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "set twice, restored once";
    EXPECT_EQ(screen.MousePointer(), pointer::kDefault);
    screen.SetMousePointer(pointer::kDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtScreenTest, ProgressRepaintsAtMostTenTimesASecondAndOnlyWhileWaiting) {
    screen.Progress(1);
    now += 1s;
    screen.Progress(2);
    EXPECT_EQ(repaints, 0) << "no hourglass, no repaint";

    screen.SetMousePointer(pointer::kHourglass);
    // 1000 steps of 1 ms make one second. With 100 ms between repaints that gives ten, whether the
    // first comes at 1 ms (1, 101, up to 901) or at 100 ms (100, 200, up to 1000).
    for (int feature = 1; feature <= 1000; ++feature) {
        now += 1ms;
        screen.Progress(feature);
    }
    EXPECT_EQ(repaints, 10) << "one second of features";
    screen.SetMousePointer(pointer::kDefault);
    // Enough time passes for another repaint, so only the default pointer can hold it back.
    now += 1s;
    screen.Progress(1001);
    EXPECT_EQ(repaints, 10);
}

} // namespace
} // namespace tarnwick
