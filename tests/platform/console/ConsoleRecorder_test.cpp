#include "platform/console/ConsoleRecorder.h"

#include <gtest/gtest.h>
#include <sstream>

namespace tarnwick {
namespace {

TEST(ConsoleRecorder, WritesTheReportAndRemembersIt) {
    std::ostringstream out;
    ConsoleRecorder recorder(out);
    EXPECT_FALSE(recorder.Reported());
    recorder.SetReportFlag(true);
    recorder.RecordReport("Error 61\r\nin WriteLine");
    EXPECT_EQ(out.str(), "Error 61\nin WriteLine\n");
    EXPECT_TRUE(recorder.Reported());
    EXPECT_EQ(recorder.LastReport(), "Error 61\r\nin WriteLine");
    EXPECT_TRUE(recorder.ReportFlag());
}

TEST(ConsoleRecorder, AddsNoSecondLineBreak) {
    std::ostringstream out;
    ConsoleRecorder recorder(out);
    recorder.RecordReport("first\r\n");
    recorder.RecordReport("second");
    EXPECT_EQ(out.str(), "first\nsecond\n");
    EXPECT_EQ(recorder.LastReport(), "second");
}

} // namespace
} // namespace tarnwick
