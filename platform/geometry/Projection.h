#pragma once
// Moves vertices from one spatial reference into another through PROJ. The operation between
// two references is set up once per thread and reused for every shape that follows.

#include "platform/IGeometry.h"

#include <cstddef>
#include <memory>

namespace tarnwick::geometry {

// Transforms the vertices in place, X as easting or longitude and Y as northing or latitude
// whatever axis order the references declare; Z goes through the transformation when z is set.
// Returns whether the vertices are now in the target reference: false, with the vertices
// untouched, when either reference is unknown or both are the same. A vertex PROJ cannot
// transform raises kProjectionError with PROJ's words and leaves all vertices as they were; so
// does one outside the domain of a projected target that states its area of use: beyond that
// area by more than its own width or height, or near it but shown with north turned down.
bool ProjectVertices(PointZM* vertices, size_t count, bool z,
                     const std::shared_ptr<ISpatialReference>& source,
                     const std::shared_ptr<ISpatialReference>& target);

} // namespace tarnwick::geometry
