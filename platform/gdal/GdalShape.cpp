#include "platform/gdal/GdalShape.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/gdal/GdalTypeCodes.h"
#include "platform/geometry/Shapes.h"

#include <limits>
#include <ogr_geometry.h>

namespace tarnwick::gdal {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kStride = static_cast<int>(sizeof(PointZM));

bool IsShapeKind(int32_t type) {
    return type >= geometry_type::kPoint && type <= geometry_type::kPolygon;
}

using Describe = std::function<std::string()>;

[[noreturn]] void RaiseNoShape(const std::string& why, const Describe& describeFeature) {
    Raise(errors::kMapDataError, kGdalSource,
          "The map has no shape for " + describeFeature() + ": " + why);
}

// Reads the whole curve in one call, straight into the buffer.
void AppendCurve(const OGRSimpleCurve& curve, geometry::Dimensions d,
                 geometry::VertexBuffer& buffer) {
    const int count = curve.getNumPoints();
    if (count == 0) {
        return;
    }
    const size_t start = buffer.points.size();
    buffer.ringStarts.push_back(static_cast<int32_t>(start));
    buffer.points.resize(start + static_cast<size_t>(count), PointZM{0, 0, kNaN, kNaN});
    PointZM* first = buffer.points.data() + start;
    curve.getPoints(&first->X, kStride, &first->Y, kStride, d.z ? &first->Z : nullptr, kStride,
                    d.m ? &first->M : nullptr, kStride);
}

void AppendPolygon(const OGRPolygon& polygon, geometry::Dimensions d,
                   geometry::VertexBuffer& buffer) {
    const OGRLinearRing* exterior = polygon.getExteriorRing();
    if (exterior == nullptr || exterior->IsEmpty()) {
        return;
    }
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

std::shared_ptr<IGeometry> Linear(const OGRGeometry& geometry, int32_t layerShapeType,
                                  const std::shared_ptr<ISpatialReference>& sr,
                                  const Describe& describeFeature) {
    const geometry::Dimensions d{geometry.Is3D() != FALSE, geometry.IsMeasured() != FALSE};
    geometry::VertexBuffer buffer;
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPoint: {
        const PointZM p = PointOf(*geometry.toPoint());
        if (layerShapeType == geometry_type::kMultipoint) {
            return geometry::MakeMultipoint({p}, d, sr);
        }
        return geometry::MakePoint(p, d, sr);
    }
    case wkbMultiPoint: {
        const OGRMultiPoint& multipoint = *geometry.toMultiPoint();
        buffer.points.reserve(static_cast<size_t>(multipoint.getNumGeometries()));
        for (const OGRPoint* point : multipoint) {
            if (!point->IsEmpty()) {
                buffer.points.push_back(PointOf(*point));
            }
        }
        return geometry::MakeShape(geometry_type::kMultipoint, std::move(buffer), d, sr);
    }
    case wkbLineString:
    case wkbLinearRing:
        AppendCurve(*geometry.toSimpleCurve(), d, buffer);
        return geometry::MakeShape(geometry_type::kPolyline, std::move(buffer), d, sr);
    case wkbMultiLineString:
        for (const OGRLineString* line : *geometry.toMultiLineString()) {
            AppendCurve(*line, d, buffer);
        }
        return geometry::MakeShape(geometry_type::kPolyline, std::move(buffer), d, sr);
    case wkbPolygon:
        AppendPolygon(*geometry.toPolygon(), d, buffer);
        return geometry::MakeShape(geometry_type::kPolygon, std::move(buffer), d, sr);
    case wkbMultiPolygon:
        for (const OGRPolygon* polygon : *geometry.toMultiPolygon()) {
            AppendPolygon(*polygon, d, buffer);
        }
        return geometry::MakeShape(geometry_type::kPolygon, std::move(buffer), d, sr);
    default:
        RaiseNoShape(std::string("its geometry is a ") + geometry.getGeometryName(),
                     describeFeature);
    }
}

} // namespace

std::shared_ptr<IGeometry> ShapeFromOgr(const OGRGeometry* geometry, int32_t layerShapeType,
                                        const std::shared_ptr<ISpatialReference>& sr,
                                        const Describe& describeFeature) {
    if (geometry == nullptr || geometry->IsEmpty()) {
        int32_t kind =
            geometry == nullptr ? geometry_type::kNull : ShapeTypeOf(geometry->getGeometryType());
        if (!IsShapeKind(kind) || IsShapeKind(layerShapeType)) {
            kind = layerShapeType;
        }
        if (!IsShapeKind(kind)) {
            RaiseNoShape(geometry == nullptr ? "it has no geometry and its layer no shape kind"
                                             : std::string("its geometry is an empty ") +
                                                   geometry->getGeometryName(),
                         describeFeature);
        }
        return geometry::MakeEmpty(kind, sr);
    }
    if (geometry->hasCurveGeometry()) {
        GdalErrorCollector errors;
        std::unique_ptr<OGRGeometry> linear(geometry->getLinearGeometry());
        if (!linear) {
            Raise(errors::kMapDataError, kGdalSource,
                  "Cannot linearise the curves of " + describeFeature() + ": " + errors.Message());
        }
        return Linear(*linear, layerShapeType, sr, describeFeature);
    }
    return Linear(*geometry, layerShapeType, sr, describeFeature);
}

} // namespace tarnwick::gdal
