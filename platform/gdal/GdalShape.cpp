/*
 * Turns OGR geometries into the platform's shapes, reusing the shape already in the caller's slot
 * where it can. ShapeFromOgrInto settles missing and empty geometries itself and has GDAL
 * linearise curves; Linear then copies the vertices into a buffer kept for each thread and has the
 * shape in the slot remade from it. The buffer holds flat lists: ring starts index the points, and
 * part starts index the rings. Geometries that have no matching shape raise kMapDataError.
 */
#include "platform/gdal/GdalShape.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/gdal/GdalCurvedShape.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/gdal/GdalTypeCodes.h"
#include "platform/geometry/Shapes.h"

#include <limits>
#include <ogr_geometry.h>

namespace tarnwick::gdal {

namespace {

// Marks a Z or M that a vertex does not have.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The bytes from one vertex's ordinate to the same ordinate of the next, which lets OGR write into
// an array of PointZM.
constexpr int kStride = static_cast<int>(sizeof(PointZM));

// Counts on the shape kinds filling the range from kPoint to kPolygon; kNull must stay outside it.
bool IsShapeKind(int32_t type) {
    return type >= geometry_type::kPoint && type <= geometry_type::kPolygon;
}

using Describe = std::function<std::string()>;

// The description comes as a function so that its text is built only when a feature fails, not for
// each one read.
[[noreturn]] void RaiseNoShape(const std::string& why, const Describe& describeFeature) {
    Raise(errors::kMapDataError, kGdalSource,
          "The map has no shape for " + describeFeature() + ": " + why);
}

// Reads the whole curve in one call, straight into the buffer.
void AppendCurve(const OGRSimpleCurve& curve, geometry::Dimensions d,
                 geometry::VertexBuffer& buffer) {
    const int count = curve.getNumPoints();
    // An empty curve must not add a ring start, which would mark a ring without vertices.
    if (count == 0) {
        return;
    }
    const size_t start = buffer.points.size();
    buffer.ringStarts.push_back(static_cast<int32_t>(start));
    // With 5 vertices already held and a curve of 4, the ring starts at 5 and the buffer grows to
    // 9. The NaNs remain wherever the curve has no Z or M to write.
    buffer.points.resize(start + static_cast<size_t>(count), PointZM{0, 0, kNaN, kNaN});
    // Taken after the resize, which may move the points. Null for Z or M below tells OGR to leave
    // that ordinate out.
    PointZM* first = buffer.points.data() + start;
    curve.getPoints(&first->X, kStride, &first->Y, kStride, d.z ? &first->Z : nullptr, kStride,
                    d.m ? &first->M : nullptr, kStride);
}

void AppendPolygon(const OGRPolygon& polygon, geometry::Dimensions d,
                   geometry::VertexBuffer& buffer) {
    const OGRLinearRing* exterior = polygon.getExteriorRing();
    // Without an outer ring the polygon adds nothing, its inner rings included.
    if (exterior == nullptr || exterior->IsEmpty()) {
        return;
    }
    // Must come before the outer ring is added, so that it holds that ring's index. A polygon with
    // one hole followed by a plain one gives the part starts 0 and 2.
    buffer.partStarts.push_back(static_cast<int32_t>(buffer.ringStarts.size()));
    AppendCurve(*exterior, d, buffer);
    for (int i = 0; i < polygon.getNumInteriorRings(); ++i) {
        AppendCurve(*polygon.getInteriorRing(i), d, buffer);
    }
}

PointZM PointOf(const OGRPoint& point) {
    return PointZM{point.getX(), point.getY(), point.Is3D() ? point.getZ() : kNaN,
                   point.IsMeasured() ? point.getM() : kNaN};
}

// Each thread's vertices on their way into a shape: a refilled shape gives back the room of the
// vertices it held, so that reading allocates nothing once warmed up.
geometry::VertexBuffer& Scratch() {
    // Clearing keeps the capacity. There is one buffer for each thread, so a caller must finish
    // with it before the next call to Scratch on the same thread.
    thread_local geometry::VertexBuffer buffer;
    buffer.points.clear();
    buffer.ringStarts.clear();
    buffer.partStarts.clear();
    return buffer;
}

// Expects a geometry without curves that is not empty. Each case fills the scratch buffer once and
// passes on what the remaking returns.
bool Linear(std::shared_ptr<IGeometry>& slot, const OGRGeometry& geometry, int32_t layerShapeType,
            const std::shared_ptr<ISpatialReference>& sr, const Describe& describeFeature,
            size_t* vertices) {
    const geometry::Dimensions d{geometry.Is3D() != FALSE, geometry.IsMeasured() != FALSE};
    // The buffer's vertices, told before the shape takes them and leaves it empty.
    const auto remake = [&](int32_t kind, geometry::VertexBuffer& filled) {
        if (vertices != nullptr) {
            *vertices = filled.points.size();
        }
        return geometry::RemakeShape(slot, kind, filled, d, sr);
    };
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPoint: {
        const PointZM p = PointOf(*geometry.toPoint());
        // In a multipoint layer a single point becomes a multipoint of one vertex, so that the
        // feature matches its layer's type.
        if (layerShapeType == geometry_type::kMultipoint) {
            geometry::VertexBuffer& buffer = Scratch();
            buffer.points.push_back(p);
            return remake(geometry_type::kMultipoint, buffer);
        }
        if (vertices != nullptr) {
            *vertices = 1;
        }
        return geometry::RemakePoint(slot, p, d, sr);
    }
    case wkbMultiPoint: {
        geometry::VertexBuffer& buffer = Scratch();
        const OGRMultiPoint& multipoint = *geometry.toMultiPoint();
        buffer.points.reserve(static_cast<size_t>(multipoint.getNumGeometries()));
        for (const OGRPoint* point : multipoint) {
            // A multipoint may hold empty points, which have no coordinates to copy, so the vertex
            // count can be lower than the number of its members.
            if (!point->IsEmpty()) {
                buffer.points.push_back(PointOf(*point));
            }
        }
        return remake(geometry_type::kMultipoint, buffer);
    }
    case wkbLineString:
    case wkbLinearRing: {
        geometry::VertexBuffer& buffer = Scratch();
        AppendCurve(*geometry.toSimpleCurve(), d, buffer);
        return remake(geometry_type::kPolyline, buffer);
    }
    case wkbMultiLineString: {
        geometry::VertexBuffer& buffer = Scratch();
        // Each line starts a path of its own: lines of 3 and 2 vertices give the starts 0 and 3.
        for (const OGRLineString* line : *geometry.toMultiLineString()) {
            AppendCurve(*line, d, buffer);
        }
        return remake(geometry_type::kPolyline, buffer);
    }
    case wkbPolygon: {
        geometry::VertexBuffer& buffer = Scratch();
        AppendPolygon(*geometry.toPolygon(), d, buffer);
        return remake(geometry_type::kPolygon, buffer);
    }
    case wkbMultiPolygon: {
        geometry::VertexBuffer& buffer = Scratch();
        for (const OGRPolygon* polygon : *geometry.toMultiPolygon()) {
            AppendPolygon(*polygon, d, buffer);
        }
        return remake(geometry_type::kPolygon, buffer);
    }
    // Geometry collections, among others, end here, as no single shape kind can hold them.
    default:
        RaiseNoShape(std::string("its geometry is a ") + geometry.getGeometryName(),
                     describeFeature);
    }
}

} // namespace

bool ShapeFromOgrInto(std::shared_ptr<IGeometry>& slot, const OGRGeometry* geometry,
                      int32_t layerShapeType, const std::shared_ptr<ISpatialReference>& sr,
                      const Describe& describeFeature, size_t* vertices) {
    if (geometry == nullptr || geometry->IsEmpty()) {
        int32_t kind =
            geometry == nullptr ? geometry_type::kNull : ShapeTypeOf(geometry->getGeometryType());
        // The layer's kind wins when it is a shape kind: an empty polygon in a polyline layer
        // becomes an empty polyline. The geometry's own kind serves only when the layer has none,
        // and with neither the feature is refused.
        if (!IsShapeKind(kind) || IsShapeKind(layerShapeType)) {
            kind = layerShapeType;
        }
        if (!IsShapeKind(kind)) {
            RaiseNoShape(geometry == nullptr ? "it has no geometry and its layer no shape kind"
                                             : std::string("its geometry is an empty ") +
                                                   geometry->getGeometryName(),
                         describeFeature);
        }
        // Puts a new shape in the slot and does not write `vertices`.
        slot = geometry::MakeEmpty(kind, sr);
        return false;
    }
    if (geometry->hasCurveGeometry()) {
        GdalErrorCollector errors;
        // The linear copy belongs to the caller, so it is held here until its vertices have been
        // taken.
        std::unique_ptr<OGRGeometry> linear(geometry->getLinearGeometry());
        if (!linear) {
            Raise(errors::kMapDataError, kGdalSource,
                  "Cannot linearise the curves of " + describeFeature() + ": " + errors.Message());
        }
        // Its vertices as GDAL linearises them; its measures the curves' own.
        std::shared_ptr<IGeometry> linearised;
        // Built apart from the slot, because MeasuredAsCurved still has to work on it together
        // with the curved original. `vertices` gets the count after linearising.
        Linear(linearised, *linear, layerShapeType, sr, describeFeature, vertices);
        slot = MeasuredAsCurved(std::move(linearised), *geometry);
        return false;
    }
    return Linear(slot, *geometry, layerShapeType, sr, describeFeature, vertices);
}

// Starts from an empty slot, so there is no earlier shape to reuse and the result is the caller's
// alone to refill.
std::shared_ptr<IGeometry> ShapeFromOgr(const OGRGeometry* geometry, int32_t layerShapeType,
                                        const std::shared_ptr<ISpatialReference>& sr,
                                        const Describe& describeFeature) {
    std::shared_ptr<IGeometry> shape;
    ShapeFromOgrInto(shape, geometry, layerShapeType, sr, describeFeature);
    return shape;
}

} // namespace tarnwick::gdal
