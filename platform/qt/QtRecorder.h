#pragma once
// The call-stack recorder of the desktop: each report is added to a log file and shown in a
// window that does not stop the user, with text that can be selected and copied. A report that
// nobody sees would hide a failure.

#include "platform/ICallStackRecorder.h"

#include <QMessageBox>
#include <QPointer>
#include <string>

namespace tarnwick::qt {

class QtRecorder final : public ICallStackRecorder {
public:
    explicit QtRecorder(std::string logPath);

    // Appends to the log, then shows the error's description on top, the report below it and a
    // line saying where it was logged, or why it could not be.
    void RecordReport(const std::string& text) override;
    void SetReportFlag(bool flag) override { reportFlag_ = flag; }

    bool ReportFlag() const { return reportFlag_; }
    const std::string& LogPath() const { return logPath_; }
    // The window of the last report, while it is open.
    QMessageBox* LastShown() const { return lastShown_.data(); }

private:
    std::string logPath_;
    bool reportFlag_ = false;
    QPointer<QMessageBox> lastShown_;
};

// $XDG_STATE_HOME/tarnwick2xl/reports.log, or under ~/.local/state when XDG_STATE_HOME is unset,
// empty or not an absolute path.
std::string DefaultReportLogPath();

// Appends the report, with a line of its date and time, to the file, making its folders.
// Returns "" when done, else the reason it failed.
std::string AppendReport(const std::string& path, const std::string& text);

} // namespace tarnwick::qt
