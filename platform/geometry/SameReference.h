#pragma once
// Whether two spatial references are one for the map: the same definition, or definitions PROJ
// finds equivalent (axis order aside), such as "EPSG:4326" and the WKT a file states for it.

#include "platform/IGeometry.h"

namespace tarnwick::geometry {

// False when either is unknown (no definition) or PROJ cannot read it.
bool SameReference(ISpatialReference& a, ISpatialReference& b);

} // namespace tarnwick::geometry
