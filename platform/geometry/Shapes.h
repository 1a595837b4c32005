#pragma once
// Factories for the shapes the map models hand out, and a reader of shapes from well-known text.
// Each shape answers to exactly the views of platform/IGeometry.h that its kind has.

#include "platform/IGeometry.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tarnwick::geometry {

struct Dimensions {
    bool z = false;
    bool m = false;
};

struct PolygonPart {
    std::vector<PointZM> exterior;
    std::vector<std::vector<PointZM>> holes;
};

// All vertices of a shape in one buffer: the cheapest way in for map models that read many
// features, since the buffer is moved into the shape as it is.
struct VertexBuffer {
    std::vector<PointZM> points;
    // Index in points of the first vertex of each path or ring, ascending from 0; empty means
    // a single path or ring. Ignored for points and multipoints.
    std::vector<int32_t> ringStarts;
    // Polygons: index in ringStarts of each part's exterior ring, ascending from 0; the rings up
    // to the next part are its holes. Empty means one part.
    std::vector<int32_t> partStarts;
};

// The buffer behind a multipoint, polyline or polygon made here, for measures of our own.
class HoldsVertices {
public:
    virtual const VertexBuffer& Vertices() const = 0;

protected:
    ~HoldsVertices() = default;
};

std::shared_ptr<IPoint> MakePoint(PointZM p, Dimensions d, std::shared_ptr<ISpatialReference> sr);
std::shared_ptr<IGeometry> MakeMultipoint(std::vector<PointZM> points, Dimensions d,
                                          std::shared_ptr<ISpatialReference> sr);
// Empty paths are dropped.
std::shared_ptr<IGeometry> MakePolyline(std::vector<std::vector<PointZM>> paths, Dimensions d,
                                        std::shared_ptr<ISpatialReference> sr);
// Rings not closed by the caller are closed by a repeat of their first vertex; empty rings,
// and parts with an empty exterior, are dropped. The centroid of a polygon without area is the
// centre of its boundary (of its first vertex when it has no length either), as GEOS has it;
// that of an empty polygon is an empty point, X and Y NaN.
std::shared_ptr<IGeometry> MakePolygon(std::vector<PolygonPart> parts, Dimensions d,
                                       std::shared_ptr<ISpatialReference> sr);
// A shape of any of the four kinds from one buffer; polygon rings are closed as above. A point
// takes the first vertex, or is empty when there is none. Raises kInvalidProcedureCall for
// another geometry type or inconsistent starts.
std::shared_ptr<IGeometry> MakeShape(int32_t geometryType, VertexBuffer vertices, Dimensions d,
                                     std::shared_ptr<ISpatialReference> sr);
// As MakePoint and MakeShape, but into the slot; when the slot holds a shape made here of that
// kind that no one else holds, that shape is filled again (true), the vertices' room swapped with
// the buffer's, so that a reader that keeps both makes no new objects once warmed up. The buffer
// is left empty either way.
bool RemakePoint(std::shared_ptr<IGeometry>& slot, PointZM p, Dimensions d,
                 const std::shared_ptr<ISpatialReference>& sr);
bool RemakeShape(std::shared_ptr<IGeometry>& slot, int32_t geometryType, VertexBuffer& vertices,
                 Dimensions d, const std::shared_ptr<ISpatialReference>& sr);
// An empty point has NaN coordinates; the other kinds have no vertices.
std::shared_ptr<IGeometry> MakeEmpty(int32_t geometryType, std::shared_ptr<ISpatialReference> sr);

// POINT, MULTIPOINT, LINESTRING, MULTILINESTRING, POLYGON and MULTIPOLYGON, with Z, M, ZM or
// EMPTY. Raises kMapDataError naming the place where the text goes wrong.
std::shared_ptr<IGeometry> ShapeFromWkt(std::string_view wkt,
                                        std::shared_ptr<ISpatialReference> sr);

} // namespace tarnwick::geometry
