/*
 * Writes a report to the stream with plain line breaks and remembers it unconverted.
 */
#include "platform/console/ConsoleRecorder.h"

#include "platform/ReportText.h"
#include "platform/console/ConsoleText.h"

namespace tarnwick {

void ConsoleRecorder::RecordReport(const std::string& text) {
    if (!lead_.empty()) {
        const std::string reason = OneLine(ReportedDescription(text));
        out_ << lead_ << (reason.empty() ? "" : ": " + reason) << '\n';
    }
    out_ << ConsoleLines(text);
    // Ends an unfinished last line; a closing CR counts too, since ConsoleLines has made it a line
    // break.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
        out_ << '\n';
    }
    out_.flush();
    reported_ = true;
    lastReport_ = text;
}

} // namespace tarnwick
