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
// transform (an error, or a result that is not a finite number) raises kProjectionError with
// PROJ's words and leaves all vertices as they were. Every other vertex is projected as PROJ
// projects it, inside the target's area of use or not; outsideAreaOfUse, when given, is set to
// how many lay outside it.
bool ProjectVertices(PointZM* vertices, size_t count, bool z,
                     const std::shared_ptr<ISpatialReference>& source,
                     const std::shared_ptr<ISpatialReference>& target,
                     size_t* outsideAreaOfUse = nullptr);

} // namespace tarnwick::geometry
