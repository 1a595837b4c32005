#pragma once
// Planar measures of the vertices of a shape, held as the shapes hold them: rings closed,
// ringStarts and, for polygons, partStarts filled in.

#include "platform/IGeometry.h"
#include "platform/geometry/Shapes.h"

namespace tarnwick::geometry {

// Sum of the lengths of all paths or rings, in the plane.
double TotalLength(const VertexBuffer& vertices);

// |exterior| minus the holes' areas for each part, parts added; ring orientation is ignored.
double PolygonArea(const VertexBuffer& vertices);

// The centre of gravity of the area, holes subtracting. A polygon without area gives the
// centre of its boundary, weighted by length; one without length the mean of its rings' first
// vertices; an empty one NaN for X and Y. Z and M are NaN.
PointZM PolygonCentroid(const VertexBuffer& vertices);

// Both of the above from one pass over the rings, each the same figure as its own call gives.
struct AreaAndCentroid {
    double area;
    PointZM centroid;
};
AreaAndCentroid PolygonAreaAndCentroid(const VertexBuffer& vertices);

} // namespace tarnwick::geometry
