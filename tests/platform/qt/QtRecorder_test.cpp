/*
 * Checks where reports are logged and how they are shown. The log's path comes from the
 * environment, and RecordReport both appends to that file and opens a message box without waiting
 * for it. The tests read the log back from disk and take the newest box from LastShown. A box
 * outlives the call that opened it, so a test that shows one closes it and then has
 * DeleteClosedWindows delete it.
 */
#include "platform/TextLines.h"
#include "platform/qt/QtRecorder.h"
#include "tests/hosts/qtview/DialogWindowFixture.h"
#include "tests/support/ScopedEnv.h"

#include <QLabel>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace tarnwick {
namespace {

using testing::ScratchFolder;

using testing::ScopedEnv;

// Reads in binary so that line ends are compared as they are on disk. A file that cannot be opened
// gives an empty string.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(QtRecorder, LogGoesUnderTheStateHomeOrElseUnderHome) {
    ScopedEnv home("HOME", "/home/analyst");
    // An unset, empty or relative state home falls back to .local/state under HOME; only an
    // absolute path is taken.
    const std::pair<const char*, std::string> cases[] = {
        {"/var/state", "/var/state/tarnwick2xl/reports.log"},
        {nullptr, "/home/analyst/.local/state/tarnwick2xl/reports.log"},
        {"", "/home/analyst/.local/state/tarnwick2xl/reports.log"},
        {"relative/state", "/home/analyst/.local/state/tarnwick2xl/reports.log"},
    };
    for (const auto& [state, expected] : cases) {
        SCOPED_TRACE(state ? state : "(unset)");
        // Lives for one turn of the loop, so no case sees the value of the one before.
        ScopedEnv stateHome("XDG_STATE_HOME", state);
        EXPECT_EQ(qt::DefaultReportLogPath(), expected);
    }
}

TEST(QtRecorder, EachReportIsLoggedAndShownInACopyableWindowThatDoesNotWait) {
    ScratchFolder folder;
    // Nothing here makes the folders state and tarnwick2xl, so the recorder has to create them
    // before it can log.
    const std::string log = folder.Path("state/tarnwick2xl/reports.log");
    qt::QtRecorder recorder(log);
    recorder.RecordReport("Record Call Stack Sequence\r\n\tExportTXT \r\nDisk full");
    recorder.RecordReport("Second report");

    const std::string logged = FileText(log);
    // The report's CRLF line ends are expected as plain LF in the log, with one more LF after its
    // last line.
    EXPECT_NE(logged.find("Record Call Stack Sequence\n\tExportTXT \nDisk full\n"),
              std::string::npos)
        << logged;
    EXPECT_LT(logged.find("Disk full"), logged.find("Second report")) << "appended in order";

    QMessageBox* box = recorder.LastShown();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible()) << "shown, and RecordReport has returned";
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(box->text(), "Second report");
    EXPECT_TRUE(box->informativeText().contains(QString::fromStdString(log)));
    EXPECT_TRUE(box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    box->close();
    testing::DeleteClosedWindows();
}

TEST(QtRecorder, TheWindowPutsTheReasonOnTopOfTheReport) {
    ScratchFolder folder;
    qt::QtRecorder recorder(folder.Path("reports.log"));
    // The box's main text is the line under "Description", without its tab; the whole report
    // follows in the informative text, its line ends made plain.
    const std::string report = "Record Call Stack Sequence - Bottom line is error line.\r\n\r\n"
                               "\tExportTXT  \r\n\r\nError Number \r\n\t61\r\nDescription\r\n"
                               "\tDisk full: cannot write to 'a.txt'\r\n\r\n";
    recorder.RecordReport(report);
    QMessageBox* box = recorder.LastShown();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Disk full: cannot write to 'a.txt'");
    EXPECT_TRUE(box->informativeText().startsWith(QString::fromStdString(PlainLines(report))))
        << box->informativeText().toStdString();
    EXPECT_TRUE(
        box->informativeText().contains(QString::fromStdString(folder.Path("reports.log"))));
    box->close();
    testing::DeleteClosedWindows();
}

TEST(QtRecorder, AReportThatCannotBeLoggedIsStillShownAndSaysSo) {
    ScratchFolder folder;
    // A regular file in the folder's place makes creating the log's folder fail whatever the
    // user's permissions. The temporary stream is closed at the end of this statement.
    std::ofstream(folder.Path("blocker")) << "a file where a folder should be";
    qt::QtRecorder recorder(folder.Path("blocker/tarnwick2xl/reports.log"));
    recorder.RecordReport("Lost report");
    QMessageBox* box = recorder.LastShown();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Lost report");
    EXPECT_TRUE(box->informativeText().contains("could not be added"))
        << box->informativeText().toStdString();
    box->close();
    testing::DeleteClosedWindows();
}

} // namespace
} // namespace tarnwick
