/*
 * Converts a QGIS geometry into a platform shape. ShapeFromQgis settles missing and empty
 * geometries, turns curves into straight segments and passes the result to Linear, which switches
 * on the type and lets the Append functions fill one VertexBuffer. In that buffer ringStarts holds
 * indexes into points and partStarts indexes into ringStarts, so a start must be pushed before the
 * content it points to. describeFeature is called only when an error is raised, so good features
 * cost no message text.
 */
#include "platform/qgis/QgisShape.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/geometry/Shapes.h"
#include "platform/qgis/QgisSource.h"
#include "platform/qgis/QgisTypeCodes.h"

#include <limits>
#include <qgsgeometry.h>
#include <qgslinestring.h>
#include <qgsmultilinestring.h>
#include <qgsmultipoint.h>
#include <qgsmultipolygon.h>
#include <qgspoint.h>
#include <qgspolygon.h>

namespace tarnwick::qgis {

namespace {

// Stands for a Z or M that the source does not have; a 0 would look like a measured value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Describe = std::function<std::string()>;

bool IsShapeKind(int32_t type) {
    return type >= geometry_type::kPoint && type <= geometry_type::kPolygon;
}

[[noreturn]] void RaiseNoShape(const std::string& why, const Describe& describeFeature) {
    Raise(errors::kMapDataError, kQgisSource,
          "The map has no shape for " + describeFeature() + ": " + why);
}

PointZM PointOf(const QgsPoint& point) {
    return PointZM{point.x(), point.y(), point.is3D() ? point.z() : kNaN,
                   point.isMeasure() ? point.m() : kNaN};
}

// Copies the vertex arrays of the line straight into the buffer.
void AppendLine(const QgsLineString& line, geometry::VertexBuffer& buffer) {
    // An empty line must not push a ring start, or that ring would have no points and share its
    // start with the next one.
    const int count = line.numPoints();
    if (count == 0) {
        return;
    }
    const double* x = line.xData();
    const double* y = line.yData();
    // Null marks an absent dimension, and the loop tests the pointer before reading from it.
    const double* z = line.is3D() ? line.zData() : nullptr;
    const double* m = line.isMeasure() ? line.mData() : nullptr;
    // A line of 4 points followed by one of 3 gives the ring starts 0 and 4 with 7 points in all.
    buffer.ringStarts.push_back(static_cast<int32_t>(buffer.points.size()));
    buffer.points.reserve(buffer.points.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        buffer.points.push_back(
            PointZM{x[i], y[i], z != nullptr ? z[i] : kNaN, m != nullptr ? m[i] : kNaN});
    }
}

void AppendRing(const QgsCurve* ring, geometry::VertexBuffer& buffer,
                const Describe& describeFeature) {
    // The cast gives null both for a missing ring and for a ring that is not a line string. Only
    // the second is an error; a missing ring is passed over.
    const auto* line = qgsgeometry_cast<const QgsLineString*>(ring);
    if (ring != nullptr && line == nullptr) {
        RaiseNoShape("a ring is a " + ring->geometryType().toStdString(), describeFeature);
    }
    if (line != nullptr) {
        AppendLine(*line, buffer);
    }
}

void AppendPolygon(const QgsPolygon& polygon, geometry::VertexBuffer& buffer,
                   const Describe& describeFeature) {
    const QgsCurve* exterior = polygon.exteriorRing();
    // Without an exterior the whole polygon is dropped, holes included; otherwise its first hole
    // would stand where the outer ring belongs.
    if (exterior == nullptr || exterior->isEmpty()) {
        return;
    }
    // A polygon with one hole followed by a plain one gives the part starts 0 and 2 over three
    // ring starts. The exterior is always the first ring of its part.
    buffer.partStarts.push_back(static_cast<int32_t>(buffer.ringStarts.size()));
    AppendRing(exterior, buffer, describeFeature);
    for (int i = 0; i < polygon.numInteriorRings(); ++i) {
        AppendRing(polygon.interiorRing(i), buffer, describeFeature);
    }
}

std::shared_ptr<IGeometry> Linear(const QgsAbstractGeometry& geometry, int32_t layerShapeType,
                                  const std::shared_ptr<ISpatialReference>& sr,
                                  const Describe& describeFeature) {
    const QgsWkbTypes::Type type = geometry.wkbType();
    // Z and M are taken from the full type, because the switch below works on the flat type, which
    // drops them: a LineStringZM is handled as a LineString with both flags set.
    const geometry::Dimensions d{QgsWkbTypes::hasZ(type), QgsWkbTypes::hasM(type)};
    geometry::VertexBuffer buffer;
    switch (QgsWkbTypes::flatType(type)) {
    case QgsWkbTypes::Point: {
        const PointZM p = PointOf(*qgsgeometry_cast<const QgsPoint*>(&geometry));
        // A single point in a multipoint layer becomes a multipoint of one, so that the shape
        // agrees with the kind of its layer.
        if (layerShapeType == geometry_type::kMultipoint) {
            return geometry::MakeMultipoint({p}, d, sr);
        }
        return geometry::MakePoint(p, d, sr);
    }
    case QgsWkbTypes::MultiPoint: {
        const auto& multipoint = *qgsgeometry_cast<const QgsMultiPoint*>(&geometry);
        buffer.points.reserve(static_cast<size_t>(multipoint.numGeometries()));
        for (int i = 0; i < multipoint.numGeometries(); ++i) {
            const auto* point = qgsgeometry_cast<const QgsPoint*>(multipoint.geometryN(i));
            // Empty members have no coordinates to give and are left out, so the result may have
            // fewer points than the source has members.
            if (point != nullptr && !point->isEmpty()) {
                buffer.points.push_back(PointOf(*point));
            }
        }
        return geometry::MakeShape(geometry_type::kMultipoint, std::move(buffer), d, sr);
    }
    case QgsWkbTypes::LineString:
        AppendLine(*qgsgeometry_cast<const QgsLineString*>(&geometry), buffer);
        return geometry::MakeShape(geometry_type::kPolyline, std::move(buffer), d, sr);
    case QgsWkbTypes::MultiLineString: {
        const auto& lines = *qgsgeometry_cast<const QgsMultiLineString*>(&geometry);
        // Each line gets its own ring start, so the lines stay apart in one polyline; partStarts
        // is filled for polygons only.
        for (int i = 0; i < lines.numGeometries(); ++i) {
            AppendLine(*lines.lineStringN(i), buffer);
        }
        return geometry::MakeShape(geometry_type::kPolyline, std::move(buffer), d, sr);
    }
    case QgsWkbTypes::Polygon:
        AppendPolygon(*qgsgeometry_cast<const QgsPolygon*>(&geometry), buffer, describeFeature);
        return geometry::MakeShape(geometry_type::kPolygon, std::move(buffer), d, sr);
    case QgsWkbTypes::MultiPolygon: {
        const auto& polygons = *qgsgeometry_cast<const QgsMultiPolygon*>(&geometry);
        for (int i = 0; i < polygons.numGeometries(); ++i) {
            AppendPolygon(*polygons.polygonN(i), buffer, describeFeature);
        }
        return geometry::MakeShape(geometry_type::kPolygon, std::move(buffer), d, sr);
    }
    // Types without a case above, such as a geometry collection, are refused rather than converted
    // in part.
    default:
        RaiseNoShape("its geometry is a " + geometry.geometryType().toStdString(), describeFeature);
    }
}

} // namespace

std::shared_ptr<IGeometry> ShapeFromQgis(const QgsGeometry& geometry, int32_t layerShapeType,
                                         const std::shared_ptr<ISpatialReference>& sr,
                                         const Describe& describeFeature) {
    const QgsAbstractGeometry* abstract = geometry.constGet();
    if (abstract == nullptr || abstract->isEmpty()) {
        int32_t kind =
            abstract == nullptr ? geometry_type::kNull : ShapeTypeOf(abstract->wkbType());
        // The layer's kind wins whenever it is a shape kind: an empty line string in a polygon
        // layer becomes an empty polygon. The geometry's own kind counts only where the layer has
        // none.
        if (!IsShapeKind(kind) || IsShapeKind(layerShapeType)) {
            kind = layerShapeType;
        }
        // Reached with no usable kind from either side, so there is no type to give an empty
        // shape.
        if (!IsShapeKind(kind)) {
            RaiseNoShape(abstract == nullptr
                             ? "it has no geometry and its layer no shape kind"
                             : "its geometry is an empty " + abstract->geometryType().toStdString(),
                         describeFeature);
        }
        return geometry::MakeEmpty(kind, sr);
    }
    if (QgsWkbTypes::isCurvedType(abstract->wkbType())) {
        // segmentize returns a new geometry that the caller owns. It has to live until Linear has
        // copied its vertices, which is why the return stands inside this block.
        std::unique_ptr<QgsAbstractGeometry> linear(abstract->segmentize());
        if (!linear) {
            Raise(errors::kMapDataError, kQgisSource,
                  "Cannot segmentize the curves of " + describeFeature());
        }
        return Linear(*linear, layerShapeType, sr, describeFeature);
    }
    return Linear(*abstract, layerShapeType, sr, describeFeature);
}

} // namespace tarnwick::qgis
