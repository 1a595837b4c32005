#include "platform/console/ConsoleRecorder.h"

#include "platform/console/ConsoleText.h"

namespace tarnwick {

void ConsoleRecorder::RecordReport(const std::string& text) {
    out_ << ConsoleLines(text);
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
        out_ << '\n';
    }
    out_.flush();
    reported_ = true;
    lastReport_ = text;
}

} // namespace tarnwick
