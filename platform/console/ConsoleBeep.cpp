/*
 * Counts every beep, including those that write no bell.
 */
#include "platform/console/ConsoleBeep.h"

namespace tarnwick {

void ConsoleBeep::Beep() {
    ++count_;
    if (terminal_) {
        out_ << '\a' << std::flush;
    }
}

} // namespace tarnwick
