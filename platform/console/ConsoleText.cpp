/*
 * Delegates to PlainLines, which leaves a lone LF as it is.
 */
#include "platform/console/ConsoleText.h"

#include "platform/TextLines.h"

namespace tarnwick {

std::string ConsoleLines(std::string_view text) {
    return PlainLines(text);
}

} // namespace tarnwick
