/*
 * Recognises the standard streams by address and asks the system about their descriptors.
 */
#include "platform/console/TerminalStream.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace tarnwick {

bool IsTerminal(const std::ostream& stream) {
    // Both streams write to standard error, so they share its descriptor.
    if (&stream == &std::cerr || &stream == &std::clog) {
        return ::isatty(STDERR_FILENO) == 1;
    }
    if (&stream == &std::cout) {
        return ::isatty(STDOUT_FILENO) == 1;
    }
    // Files, string streams and other stream objects count as no terminal.
    return false;
}

bool TerminalTakesEscapes() {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

} // namespace tarnwick
