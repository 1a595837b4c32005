/*
 * Matches the stream by address, not by buffer, so std::cout redirected through rdbuf is still
 * judged by its descriptor.
 */
#include "platform/console/TerminalStream.h"

#include <iostream>
#include <unistd.h>

namespace tarnwick {

bool IsTerminal(const std::ostream& stream) {
    if (&stream == &std::cerr || &stream == &std::clog) {
        return ::isatty(STDERR_FILENO) == 1;
    }
    if (&stream == &std::cout) {
        return ::isatty(STDOUT_FILENO) == 1;
    }
    return false;
}

} // namespace tarnwick
