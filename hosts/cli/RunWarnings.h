#pragma once
// The warning lines of the command-line host: a run that did what was asked, but perhaps not what
// was meant, says so on standard error and still ends with status 0.

#include "platform/AreaOfUseTally.h"
#include "platform/IGeometry.h"

#include <string>

namespace tarnwick::cli {

inline constexpr const char* kWarningLead = "tarnwick2xl: warning: ";

// Vertices projected outside the area of use, however many features they concern, as one line
// ending in a line feed; empty when there were none.
std::string OutsideAreaOfUseWarning(const AreaOfUseTally& outsideAreaOfUse);

// A selection that held no feature; where is the --where filter, empty for --selected alone.
std::string NoMatchWarning(const std::string& layer, const std::string& where);

// Planar areas (or, without them, lengths) asked for in a geographic map: they are in square
// degrees (degrees). Empty when neither was asked for.
std::string DegreesWarning(bool area, bool perimeter);

// A layer stored in another reference than the map's, which the map took from its first layer
// that has one, was projected without the user having chosen the map's reference.
std::string ProjectedWarning(const std::string& layer, ISpatialReference& own,
                             ISpatialReference& map);

} // namespace tarnwick::cli
