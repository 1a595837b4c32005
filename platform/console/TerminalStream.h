#pragma once
// Whether a stream writes to a terminal: only the standard streams can, through their descriptor.

#include <ostream>

namespace tarnwick {

bool IsTerminal(const std::ostream& stream);

} // namespace tarnwick
