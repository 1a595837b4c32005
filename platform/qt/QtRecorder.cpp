/*
 * Appends each report to a log file and then shows it in a window that does not block.
 * RecordReport calls AppendReport first, because the window's text says whether logging worked
 * and, if not, why. Failures to make the folder or write the file come back as text, so the report
 * is still shown. The log path is fixed when the recorder is made.
 */
#include "platform/qt/QtRecorder.h"

#include "platform/ReportText.h"
#include "platform/qt/QtText.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tarnwick::qt {

namespace {

constexpr const char* kReportWindowTitle = "Call Stack Report";

// The owner of the report's window: the top of the chain of owners of the window the user is in,
// so that the report outlives the dialog that failed.
QWidget* ReportOwner() {
    QWidget* owner = QApplication::activeWindow();
    while (owner != nullptr && owner->parentWidget() != nullptr) {
        // The parent may be a widget inside a window, so window() goes up to its top-level window
        // before the next step. From a dialog over a dialog over the main window, the loop ends at
        // the main window.
        owner = owner->parentWidget()->window();
    }
    return owner;
}

std::string Lines(const std::string& text) {
    return ToStdString(PlainLines(text));
}

} // namespace

QtRecorder::QtRecorder(std::string logPath) : logPath_(std::move(logPath)) {}

std::string DefaultReportLogPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::filesystem::path base;
    // The null test has to come first, as a path cannot be made from a null pointer.
    if (state != nullptr && std::filesystem::path(state).is_absolute()) {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        // An empty HOME counts as unset; used as it is, it would give the relative path
        // .local/state.
        base = std::filesystem::path(home != nullptr && *home != '\0'
                                         ? std::string(home)
                                         : ToStdString(QDir::homePath())) /
               ".local" / "state";
    }
    return (base / "tarnwick2xl" / "reports.log").string();
}

std::string AppendReport(const std::string& path, const std::string& text) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent path, so there is no folder to make.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            return error.message();
        }
    }
    // A stream reports failure only as a state, and errno may hold the cause. Clearing it keeps an
    // older error from being reported as this one; the fixed texts serve when it stays 0.
    errno = 0;
    std::ofstream log(path, std::ios::app | std::ios::binary);
    if (!log) {
        return errno != 0 ? std::strerror(errno) : "cannot open the file";
    }
    const std::string stamp = ToStdString(QDateTime::currentDateTime().toString(Qt::ISODate));
    std::string body = Lines(text);
    if (body.empty() || body.back() != '\n') {
        body += '\n';
    }
    log << "---- " << stamp << "\n" << body << "\n";
    // Closing flushes the buffer, so a full disk may show only now. That is why the stream is
    // tested after this call.
    log.close();
    if (!log) {
        return errno != 0 ? std::strerror(errno) : "cannot write the file";
    }
    return {};
}

void QtRecorder::RecordReport(const std::string& text) {
    const std::string failure = AppendReport(logPath_, text);
    const std::string where = failure.empty() ? "This report was added to " + logPath_ + "."
                                              : "This report could not be added to " + logPath_ +
                                                    ": " + failure + ". Copy it from here.";

    auto* box = new QMessageBox(ReportOwner());
    // Nobody has to free the box: Qt deletes it when it closes, or along with its owner.
    // lastShown_ is a QPointer and becomes null when that happens.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowTitle(QString::fromLatin1(kReportWindowTitle));
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    // The reason on top, the report for those who want the stack and the number below it.
    const std::string reason = OneLine(ReportedDescription(text));
    if (reason.empty()) {
        box->setText(PlainLines(text));
        box->setInformativeText(ToQString(where));
    } else {
        box->setText(ToQString(reason));
        box->setInformativeText(PlainLines(text) + QStringLiteral("\n") + ToQString(where));
    }
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setStandardButtons(QMessageBox::Ok);
    box->show();
    lastShown_ = box;
}

} // namespace tarnwick::qt
