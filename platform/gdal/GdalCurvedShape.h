#pragma once
// The shape of a geometry with curves (circular arcs, compound curves, curve polygons): its
// vertices are GDAL's linearisation, as they always were, and its measures are true to the
// curves. Where the shape is not projected, Area and Perimeter (Length) are GDAL's exact figures;
// where it is, they come from two linearisations of every arc, in steps of at most 1 and 0.5
// degrees, extrapolated to the curve (Richardson), within 1e-9 of the exact figures. The centroid
// is extrapolated so in both cases.

#include "platform/IGeometry.h"

#include <memory>

class OGRGeometry;

namespace tarnwick::gdal {

// Wraps the shape GDAL's linearisation made of the geometry, a polyline or a polygon, so that its
// measures are the curves'.
std::shared_ptr<IGeometry> MeasuredAsCurved(std::shared_ptr<IGeometry> linearised,
                                            const OGRGeometry& curved);

} // namespace tarnwick::gdal
