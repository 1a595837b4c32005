#pragma once
// Area, perimeter and length on the ellipsoid of a reference's datum, in square metres and
// metres, whatever the reference's projection: vertices are taken back to longitude and latitude
// of the datum and joined by geodesics. Also the longitude and latitude of a point, for a table
// made in a projected map to say where each feature is.

#include "platform/IGeometry.h"
#include "platform/geometry/Shapes.h"

#include <memory>

namespace tarnwick::geometry {

class EllipsoidalMeasures {
public:
    // Raises kProjectionError, with PROJ's words, when the reference is unknown, is not a
    // horizontal one, has no ellipsoid, or PROJ cannot take its vertices back to longitude and
    // latitude (a projection without an inverse).
    explicit EllipsoidalMeasures(const std::shared_ptr<ISpatialReference>& reference);
    ~EllipsoidalMeasures();
    EllipsoidalMeasures(const EllipsoidalMeasures&) = delete;
    EllipsoidalMeasures& operator=(const EllipsoidalMeasures&) = delete;

    // The vertices as the shapes hold them, in the reference. |exterior| minus the holes of each
    // part, parts added; ring orientation is ignored, so a ring around a pole encloses the pole.
    double PolygonArea(const VertexBuffer& vertices) const;
    // Sum of the geodesic lengths of all paths or rings.
    double TotalLength(const VertexBuffer& vertices) const;
    // X longitude and Y latitude in degrees on the datum; NaN for a point PROJ cannot take back
    // or an empty one.
    PointZM LonLat(const PointZM& point) const;

    double SemiMajorAxis() const;
    double Flattening() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tarnwick::geometry
