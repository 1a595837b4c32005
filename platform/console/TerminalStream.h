#pragma once
// Whether a stream writes to a terminal: only the standard streams can, through their descriptor.

#include <ostream>

namespace tarnwick {

bool IsTerminal(const std::ostream& stream);

// Whether the terminal named by TERM takes escape sequences: not when TERM is unset, empty or
// "dumb" (an editor's shell buffer, a serial console), where they would show as text.
bool TerminalTakesEscapes();

} // namespace tarnwick
