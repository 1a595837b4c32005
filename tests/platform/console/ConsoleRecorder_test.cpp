/*
 * Checks the recorder that prints an error report to a stream and remembers it. Printing
 * normalises line breaks and ends the text with one, while the remembered report keeps its
 * original characters. With a lead set, a summary line comes first, made from the lead and the
 * description found in the report.
 */
#include "platform/TextLines.h"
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
    // The first report already ends in a line break and the second does not, yet each must end
    // with exactly one in the output.
    recorder.RecordReport("first\r\n");
    recorder.RecordReport("second");
    EXPECT_EQ(out.str(), "first\nsecond\n");
    EXPECT_EQ(recorder.LastReport(), "second");
}

// A host that leads with the reason gives the description alone, on one line, before the report.
TEST(ConsoleRecorder, LeadsWithTheDescriptionOnOneLine) {
    std::ostringstream out;
    ConsoleRecorder recorder(out);
    recorder.SetLead("tool: export failed");
    const std::string report =
        "Record Call Stack Sequence - Bottom line is error line.\r\n\r\n"
        "\tExportTXT  \r\n\r\nError Number \r\n\t-2147220991\r\n"
        "Description\r\n\tReading 'roads' failed:\r\n\tfile truncated\r\n\r\n";
    recorder.RecordReport(report);
    // The description's line break and tab become one space in the summary line; the full report
    // follows with its line breaks normalised.
    EXPECT_EQ(out.str(),
              "tool: export failed: Reading 'roads' failed: file truncated\n" + PlainLines(report));

    std::ostringstream other;
    ConsoleRecorder plain(other);
    plain.SetLead("tool: export failed");
    // Text without a description section leaves nothing to append, so the summary line is the lead
    // alone, without a trailing colon.
    plain.RecordReport("not a report");
    EXPECT_EQ(other.str(), "tool: export failed\nnot a report\n");
}

} // namespace
} // namespace tarnwick
