#pragma once
// The warning lines of the command-line host: a run that did what was asked, but perhaps not what
// was meant, says so on standard error and still ends with status 0.

#include "platform/AreaOfUseTally.h"

#include <string>

namespace tarnwick::cli {

inline constexpr const char* kWarningLead = "tarnwick2xl: warning: ";

// Vertices projected outside the area of use, however many features they concern, as one line
// ending in a line feed; empty when there were none.
std::string OutsideAreaOfUseWarning(const AreaOfUseTally& outsideAreaOfUse);

// A selection that held no feature; where is the --where filter, empty for --selected alone.
std::string NoMatchWarning(const std::string& layer, const std::string& where);

} // namespace tarnwick::cli
