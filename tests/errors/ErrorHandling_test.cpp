/*
 * Covers the one routine that error handlers call. With a first argument of true it reports to the
 * user, by recorder or message box; with false it raises the error again with the handler's name
 * put in front. Between calls a shared flag, read through DescriptionFormatted(), tells whether
 * the description already holds its number and description block, so that nested handlers add the
 * block once. A finished report clears the flag.
 */
#include "errors/ErrorHandling.h"
#include "platform/Error.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using testing::FakePlatform;

// The two trailing spaces belong to the name and turn up unchanged in the expected reports.
const std::string kWriterEntry = "ExportTXT  ";

// The text that follows the call stack in a report, built here once so the tests can compare whole
// strings.
std::string Block(const std::string& number, const std::string& description) {
    return "\r\nError Number \r\n\t" + number + "\r\nDescription\r\n\t" + description + "\r\n\r\n";
}

// Zero means that no line is known and gives an empty string; a negative number is printed as it
// is.
TEST(FormatErrorLine, GivesTheLineOrNothing) {
    EXPECT_EQ(FormatErrorLine(0), "");
    EXPECT_EQ(FormatErrorLine(12), "Line : 12");
    EXPECT_EQ(FormatErrorLine(-3), "Line : -3");
}

// Mode 4 sends the report to the recorder alone, so the box and the beep must stay unused.
TEST(ReportError, RecorderModeRecordsTheNineLinesWithoutBeepOrBox) {
    FakePlatform platform;
    ReportError(true, kWriterEntry, 53, "src", "File not found", 4, 0, 0, 0, 0);

    ASSERT_EQ(platform.recorder->reports.size(), 1u);
    EXPECT_EQ(platform.recorder->reports[0],
              "Record Call Stack Sequence - Bottom line is error line.\r\n\r\n\tExportTXT  \r\n" +
                  Block("53", "File not found"));
    EXPECT_EQ(platform.recorder->flags, std::vector<bool>{true});
    EXPECT_EQ(platform.beep->count, 0);
    EXPECT_TRUE(platform.messageBox->shown.empty());
    EXPECT_FALSE(DescriptionFormatted());
}

TEST(ReportError, SecondRecorderReportReusesTheRecorder) {
    FakePlatform platform;
    ReportError(true, kWriterEntry, 1, "s", "a", 4);
    ReportError(true, kWriterEntry, 2, "s", "b", 4);
    EXPECT_EQ(platform.recordersCreated, 1);
    EXPECT_EQ(platform.recorder->reports.size(), 2u);
}

// Modes 2 and 3, and the values 0 and 99, all lead to the same box, so the parameter changes
// nothing that is expected.
class ReportBoxModes : public ::testing::TestWithParam<int32_t> {};

TEST_P(ReportBoxModes, BeepThenTheSameWarningBox) {
    FakePlatform platform;
    ReportError(true, kWriterEntry, -2147467259, "src", "Unspecified", GetParam());

    EXPECT_EQ(platform.beep->count, 1);
    ASSERT_EQ(platform.messageBox->shown.size(), 1u);
    const auto& box = platform.messageBox->shown[0];
    EXPECT_EQ(box.title, "Unexpected Program Error");
    EXPECT_EQ(box.buttons, 48);
    EXPECT_EQ(box.prompt, "An error has occured in the application.   Record the call stack "
                          "sequence\r\nand the description of the error.\r\n\r\nError Call Stack "
                          "Sequence \r\n\tExportTXT  \r\n" +
                              Block("-2147467259", "Unspecified"));
    EXPECT_TRUE(platform.recorder->reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, ReportBoxModes, ::testing::Values(2, 3, 0, 99),
                         [](const auto& param) { return "Mode" + std::to_string(param.param); });

TEST(ReportError, NestedCallRaisesWithItsEntryInFront) {
    FakePlatform platform;
    try {
        ReportError(false, "Inner  ", 13, "src", "Type mismatch", 4);
        // Reached only if the call returns, which a nested call must not do.
        FAIL() << "a nested call must raise";
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), 13);
        EXPECT_EQ(error.Source(), "src");
        EXPECT_EQ(error.Description(), "\tInner  \r\n" + Block("13", "Type mismatch"));
    }
    // The flag stays true on purpose: it tells the handler further out that the text it receives
    // already has its block.
    EXPECT_TRUE(DescriptionFormatted());
}

// The loop plays two handlers, each passing on the text it caught. Inner adds the block and its
// name, Outer only its name in front, and Top adds its own with the heading. The entries thus read
// Top, Outer, Inner, with one block below them.
TEST(ReportError, TwoNestedLevelsGiveOneBlockAndTheEntriesTopDown) {
    FakePlatform platform;
    std::string description = "Overflow";
    int32_t number = 6;
    for (const char* entry : {"Inner  ", "Outer  "}) {
        try {
            ReportError(false, entry, number, "src", description, 4);
        } catch (const Error& error) {
            description = error.Description();
            number = error.Number();
        }
    }
    ReportError(true, "Top  ", number, "src", description, 4);
    EXPECT_EQ(platform.recorder->reports.at(0),
              "Record Call Stack Sequence - Bottom line is error line.\r\n\r\n\tTop  \r\n"
              "\tOuter  \r\n\tInner  \r\n" +
                  Block("6", "Overflow"));
    EXPECT_FALSE(DescriptionFormatted());
}

// The first error is caught and dropped, so the flag is still true when an unrelated report
// begins. That report takes "second" as already formatted and puts it straight after the entry. It
// clears the flag, so later reports get their block again.
TEST(ReportError, FlagLeftTrueByAnUnreportedNestedCallSkipsTheNextBlock) {
    FakePlatform platform;
    EXPECT_THROW(ReportError(false, "Lost  ", 5, "s", "first", 4), Error);
    ReportError(true, kWriterEntry, 7, "s", "second", 4);
    EXPECT_EQ(platform.recorder->reports.at(0),
              "Record Call Stack Sequence - Bottom line is error line.\r\n\r\n\tExportTXT  "
              "\r\nsecond");
    EXPECT_FALSE(DescriptionFormatted());
}

TEST(ReportError, EmptyDescriptionStillHasItsLine) {
    FakePlatform platform;
    ReportError(true, kWriterEntry, 5, "s", "", 4);
    // The tab of the description line is still there, followed directly by the closing line
    // breaks.
    EXPECT_NE(platform.recorder->reports.at(0).find("\r\nDescription\r\n\t\r\n\r\n"),
              std::string::npos);
}

// The recorder's own error replaces the one being reported. The flag must be false even on this
// path, or the next report would lose its block.
TEST(ReportError, RecorderFailureReachesTheCallerWithTheFlagCleared) {
    FakePlatform platform;
    platform.recorder->failRecord = true;
    try {
        ReportError(true, kWriterEntry, 5, "s", "d", 4);
        FAIL();
    } catch (const Error& error) {
        EXPECT_EQ(error.Description(), "The recorder refused the report.");
    }
    EXPECT_FALSE(DescriptionFormatted());
    EXPECT_TRUE(platform.recorder->flags.empty());
}

} // namespace
} // namespace tarnwick
