#pragma once
// Measures on the ellipsoid of a reference's datum, for a map whose planar figures would be in
// square degrees or distorted by its projection.

#include "platform/IGeometry.h"

namespace tarnwick {

class IEllipsoidalMeasures {
public:
    virtual ~IEllipsoidalMeasures() = default;
    // Shapes in the reference the measures were made for. Any thread may call these, at the
    // same time as others.
    // Square metres, holes subtracted, parts added; 0 for a shape without area.
    virtual double Area(IGeometry& shape) = 0;
    // Metres along geodesics: all paths, or all ring boundaries of a polygon.
    virtual double Length(IGeometry& shape) = 0;
    // Longitude and latitude in degrees on the reference's datum; NaN when there are none.
    virtual PointZM LonLat(const PointZM& point) = 0;
};

} // namespace tarnwick
