#pragma once
// Text meant for a message box, made ready for a terminal: CR LF, and a lone CR or LF, become
// the stream's line breaks.

#include <string>
#include <string_view>

namespace tarnwick {

std::string ConsoleLines(std::string_view text);

} // namespace tarnwick
