/*
 * Builds the text of an error report while the error climbs from nested procedures to the top one.
 * ReportError wraps the number and description in a block once, puts the caller's entry in front
 * and throws again, until a top-level call delivers the text to the message box or the call-stack
 * recorder. A flag kept in the run context tells each call whether an earlier one has already made
 * the block.
 */
#include "errors/ErrorHandling.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/ICallStackRecorder.h"
#include "platform/IMessageBox.h"
#include "platform/Platform.h"
#include "platform/RunContext.h"

#include <memory>

namespace tarnwick {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kReportBoxTitle = "Unexpected Program Error";
constexpr const char* kReportBoxHead = "An error has occured in the application.   Record the call "
                                       "stack sequence\r\nand the description of the error.\r\n\r\n"
                                       "Error Call Stack Sequence \r\n";
constexpr const char* kRecorderHead =
    "Record Call Stack Sequence - Bottom line is error line.\r\n\r\n";

// The module's state, one a run: whether the next description already holds the error block,
// and the recorder once it was first needed.
struct ErrorRouteState {
    bool descriptionFormatted = false;
    std::shared_ptr<ICallStackRecorder> recorder;
};

ErrorRouteState& ErrorRoute() {
    return CurrentRunContext().Kept<ErrorRouteState>();
}

std::string ErrorBlock(int32_t number, const std::string& description) {
    return std::string(kCrLf) + "Error Number " + kCrLf + "\t" + std::to_string(number) + kCrLf +
           "Description" + kCrLf + "\t" + description + kCrLf + kCrLf;
}

void ShowErrorReport(const std::string& entry, const std::string& description) {
    SystemBeep().Beep();
    MessageBox().MsgBox(std::string(kReportBoxHead) + "\t" + entry + kCrLf + description,
                        msgbox::kOKOnly | msgbox::kExclamation, kReportBoxTitle);
}

void RecordErrorReport(const std::string& entry, const std::string& description) {
    ErrorRouteState& module = ErrorRoute();
    // The recorder is made for the first report that needs it and kept for later ones. A failed
    // creation leaves it null, so the next report tries again.
    if (!module.recorder) {
        auto& create = Platform().createCallStackRecorder;
        if (!create) {
            Raise(errors::kRecorderError, "ErrorHandling",
                  "The call-stack recorder is not available.");
        }
        module.recorder = create();
        if (!module.recorder) {
            Raise(errors::kRecorderError, "ErrorHandling",
                  "The call-stack recorder could not be created.");
        }
    }
    module.recorder->RecordReport(std::string(kRecorderHead) + "\t" + entry + kCrLf + description);
    module.recorder->SetReportFlag(true);
}

} // namespace

std::string FormatErrorLine(int32_t line) {
    if (line == 0) {
        return {};
    }
    return "Line : " + std::to_string(line);
}

// Entries pile up outermost first: nested B throws B above the block, then top-level A delivers A,
// B and the block, which leaves the error itself at the bottom. The mode matters only at the top
// level.
void ReportError(bool topLevel, const std::string& entry, int32_t number, const std::string& source,
                 const std::string& description, int32_t mode, int32_t, int16_t, int16_t, int16_t) {
    // Copies first: the caller's texts may be the current error's own.
    const std::string ownEntry = entry;
    const std::string ownSource = source;
    std::string ownDescription = description;

    ErrorRouteState& module = ErrorRoute();
    // Without this test, each further level would wrap the finished block in another one.
    if (!module.descriptionFormatted) {
        ownDescription = ErrorBlock(number, ownDescription);
    }
    if (topLevel) {
        // Cleared before delivery, so that even when the recorder cannot be had, the next error
        // starts with a block of its own.
        module.descriptionFormatted = false;
        if (mode == kReportModeRecorder) {
            RecordErrorReport(ownEntry, ownDescription);
        } else {
            // Modes 2 and 3, and every other value, show the same box.
            ShowErrorReport(ownEntry, ownDescription);
        }
        return;
    }
    // Tells the next ReportError call that the description thrown here already holds the block.
    module.descriptionFormatted = true;
    throw Error(number, ownSource, "\t" + ownEntry + kCrLf + ownDescription);
}

bool DescriptionFormatted() {
    return ErrorRoute().descriptionFormatted;
}

void ResetErrorHandlingForTests() {
    ErrorRouteState& module = ErrorRoute();
    module.descriptionFormatted = false;
    module.recorder = nullptr;
}

} // namespace tarnwick
