/*
 * Gives a curved polyline or polygon the vertices of its linearisation but the measures of its
 * true arcs. MeasuredAsCurved picks the wrapper by geometry type. Its constructor takes the exact
 * length, and for a polygon the area, from the OGR geometry, and cuts the arcs twice, into coarse_
 * and fine_; the OGR geometry is not kept after that. Project moves all three shapes together, and
 * once the spatial reference has changed, Length and Area leave the stored figures and extrapolate
 * from the two linearisations.
 */
#include "platform/gdal/GdalCurvedShape.h"

#include "platform/IFeatureClass.h"
#include "platform/geometry/Shapes.h"

#include <cmath>
#include <ogr_geometry.h>

namespace tarnwick::gdal {

namespace {

// The steps of the coarser of the two linearisations; the finer halves them.
constexpr double kStepRadians = M_PI / 180;

// Appends the curve's vertices, its arcs cut into `factor` times as many equal steps as a step
// of at most kStepRadians needs; the first vertex only when the path is empty.
void AppendCurve(const OGRCurve& curve, int factor, std::vector<PointZM>& path) {
    const OGRwkbGeometryType type = wkbFlatten(curve.getGeometryType());
    if (type == wkbCompoundCurve) {
        // Each part begins where the one before ended; add drops that repeated vertex.
        for (const OGRCurve* part : *curve.toCompoundCurve()) {
            AppendCurve(*part, factor, path);
        }
        return;
    }
    const OGRSimpleCurve& points = *curve.toSimpleCurve();
    const int count = points.getNumPoints();
    auto add = [&](double x, double y) {
        // Only the last vertex is compared, so the closing vertex of a ring, equal to its first,
        // is kept.
        if (path.empty() || path.back().X != x || path.back().Y != y) {
            path.push_back(PointZM{x, y, 0, 0});
        }
    };
    if (count > 0) {
        add(points.getX(0), points.getY(0));
    }
    if (type != wkbCircularString) {
        for (int i = 1; i < count; ++i) {
            add(points.getX(i), points.getY(i));
        }
        return;
    }
    // Each arc is a start, a point on the way and an end, and its end starts the next one, hence
    // the step of two: five points make the arcs 0-1-2 and 2-3-4.
    for (int i = 0; i + 2 < count; i += 2) {
        const double x0 = points.getX(i), y0 = points.getY(i);
        const double x1 = points.getX(i + 1), y1 = points.getY(i + 1);
        const double x2 = points.getX(i + 2), y2 = points.getY(i + 2);
        double r = 0, cx = 0, cy = 0, a0 = 0, a1 = 0, a2 = 0;
        // The second test takes out an arc whose ends meet and whose angles show no sweep. A full
        // circle also has equal ends, but its angles differ, so it is cut like any other arc.
        if (OGRGeometryFactory::GetCurveParameters(x0, y0, x1, y1, x2, y2, r, cx, cy, a0, a1, a2) &&
            !(x0 == x2 && y0 == y2 && a0 == a2)) {
            // The factor multiplies the count after rounding up, so the fine step is exactly half
            // the coarse one, as Extrapolated needs. An arc of 90.5 degrees takes 91 steps, then
            // 182; rounding up 181 half-degree steps directly would break that ratio.
            const int steps =
                factor *
                std::max(1, static_cast<int>(std::ceil(std::fabs(a2 - a0) / kStepRadians)));
            // Only the inner vertices are computed from the angle. The ends come from the stored
            // coordinates, so rounding in the cosine and sine cannot open a ring or a joint.
            for (int k = 1; k < steps; ++k) {
                const double a = a0 + (a2 - a0) * k / steps;
                add(cx + r * std::cos(a), cy + r * std::sin(a));
            }
        } else if (x0 != x2 || y0 != y2) {
            add(x1, y1); // three points on a line
        }
        add(x2, y2);
    }
}

void AppendSurface(const OGRSurface& surface, int factor, geometry::VertexBuffer& buffer) {
    const OGRCurvePolygon& polygon = *surface.toCurvePolygon();
    const OGRCurve* exterior = polygon.getExteriorRingCurve();
    // An empty polygon leaves no entry in partStarts, so no part is without rings.
    if (exterior == nullptr || exterior->IsEmpty()) {
        return;
    }
    // A part start is an index into ringStarts, while a ring start is an index into points; each
    // is noted before its items are appended.
    buffer.partStarts.push_back(static_cast<int32_t>(buffer.ringStarts.size()));
    // Ring -1 stands for the exterior, so it comes first and the holes follow it.
    for (int ring = -1; ring < polygon.getNumInteriorRings(); ++ring) {
        const OGRCurve& curve = ring < 0 ? *exterior : *polygon.getInteriorRingCurve(ring);
        // Every ring is built in a vector of its own: appended straight to the buffer, its first
        // vertex would be compared with the last of the ring before and dropped if equal.
        std::vector<PointZM> points;
        AppendCurve(curve, factor, points);
        buffer.ringStarts.push_back(static_cast<int32_t>(buffer.points.size()));
        buffer.points.insert(buffer.points.end(), points.begin(), points.end());
    }
}

// The geometry linearised for its measures, as a shape of the kind given.
std::shared_ptr<IGeometry> Linearised(const OGRGeometry& geometry, int32_t kind, int factor,
                                      const std::shared_ptr<ISpatialReference>& sr) {
    geometry::VertexBuffer buffer;
    const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    if (OGR_GT_IsSurface(type)) {
        AppendSurface(*geometry.toSurface(), factor, buffer);
    } else if (OGR_GT_IsCurve(type)) {
        std::vector<PointZM> points;
        AppendCurve(*geometry.toCurve(), factor, points);
        buffer.ringStarts.push_back(0);
        buffer.points = std::move(points);
    } else {
        // Members that are neither surfaces nor curves are passed over, and so are empty curves,
        // which would leave a ring without points.
        for (const OGRGeometry* part : *geometry.toGeometryCollection()) {
            if (OGR_GT_IsSurface(wkbFlatten(part->getGeometryType()))) {
                AppendSurface(*part->toSurface(), factor, buffer);
            } else if (OGR_GT_IsCurve(wkbFlatten(part->getGeometryType())) && !part->IsEmpty()) {
                buffer.ringStarts.push_back(static_cast<int32_t>(buffer.points.size()));
                std::vector<PointZM> points;
                AppendCurve(*part->toCurve(), factor, points);
                buffer.points.insert(buffer.points.end(), points.begin(), points.end());
            }
        }
    }
    return geometry::MakeShape(kind, std::move(buffer), geometry::Dimensions{}, sr);
}

double ExactLength(const OGRGeometry& geometry) {
    const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    if (OGR_GT_IsCurve(type)) {
        return geometry.toCurve()->get_Length();
    }
    if (OGR_GT_IsSurface(type)) {
        const OGRCurvePolygon& polygon = *geometry.toCurvePolygon();
        double length = 0;
        // The length of a surface is the sum over all its rings, holes included.
        for (const OGRCurve* ring : polygon) {
            length += ring->get_Length();
        }
        return length;
    }
    double length = 0;
    for (const OGRGeometry* part : *geometry.toGeometryCollection()) {
        length += ExactLength(*part);
    }
    return length;
}

double ExactArea(const OGRGeometry& geometry) {
    const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
    if (OGR_GT_IsSurface(type)) {
        return geometry.toSurface()->get_Area();
    }
    if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
        return geometry.toGeometryCollection()->get_Area();
    }
    // Curves, alone, enclose nothing here.
    return 0;
}

// Halving every step takes the linearisation's error to a quarter: the two figures give the
// curve's, to the fourth power of the step.
double Extrapolated(double coarse, double fine) {
    // If the true figure is 100 and the coarse one 99.96, the fine one is about 99.99, and (4 *
    // 99.99 - 99.96) / 3 gives 100.
    return (4 * fine - coarse) / 3;
}

// Kind is the interface the wrapper takes on, IPolyline or IPolygon. Vertices, rings and spatial
// reference are answered by vertices_, measures by the other members.
template <class Kind>
class CurvedShape : public Kind,
                    public IPointCollection,
                    public IShapeParts,
                    public IProjectionAdvice,
                    public geometry::HoldsVertices {
public:
    CurvedShape(std::shared_ptr<IGeometry> vertices, const OGRGeometry& curved)
        : vertices_(std::move(vertices)), exactLength_(ExactLength(curved)) {
        const int32_t kind = vertices_->GeometryType();
        // Both linearisations take their kind and spatial reference from vertices_, so a later
        // Project starts all three from the same place.
        coarse_ = Linearised(curved, kind, 1, vertices_->SpatialReference());
        fine_ = Linearised(curved, kind, 2, vertices_->SpatialReference());
    }

    int32_t GeometryType() override { return vertices_->GeometryType(); }
    bool IsEmpty() override { return vertices_->IsEmpty(); }
    std::shared_ptr<ISpatialReference> SpatialReference() override {
        return vertices_->SpatialReference();
    }
    void Project(const std::shared_ptr<ISpatialReference>& target) override {
        const auto before = vertices_->SpatialReference();
        vertices_->Project(target);
        coarse_->Project(target);
        fine_->Project(target);
        // The reference objects are compared, so a projection that leaves vertices_ with the same
        // one keeps the exact figures in use. Once set, the flag stays set, even if the shape is
        // projected back.
        projected_ = projected_ || vertices_->SpatialReference() != before;
    }
    bool ZAware() override { return vertices_->ZAware(); }
    bool MAware() override { return vertices_->MAware(); }
    int64_t VerticesOutsideAreaOfUse() override {
        auto* advice = dynamic_cast<IProjectionAdvice*>(vertices_.get());
        // A shape that gives no projection advice counts as having no vertices outside.
        return advice != nullptr ? advice->VerticesOutsideAreaOfUse() : 0;
    }

    int32_t PointCount() override { return Points().PointCount(); }
    PointZM Point(int32_t index) override { return Points().Point(index); }
    void AppendPoints(std::vector<PointZM>& out) override { Points().AppendPoints(out); }
    const std::vector<int32_t>& RingStarts() override { return Parts().RingStarts(); }
    const std::vector<int32_t>& PartStarts() override { return Parts().PartStarts(); }
    // Ellipsoidal measures take the finer linearisation.
    const geometry::VertexBuffer& Vertices() const override {
        // This buffer is not the one that Point and RingStarts describe, so their indexes must not
        // be used on it.
        return dynamic_cast<const geometry::HoldsVertices&>(*fine_).Vertices();
    }

    double Length() override {
        // The exact length belongs to the original coordinates; after a projection an arc need not
        // be an arc, and only the projected vertices can be measured.
        if (!projected_) {
            return exactLength_;
        }
        return Extrapolated(dynamic_cast<ICurve&>(*coarse_).Length(),
                            dynamic_cast<ICurve&>(*fine_).Length());
    }

protected:
    // The casts are to references, so a wrapped shape without the interface raises std::bad_cast.
    IPointCollection& Points() { return dynamic_cast<IPointCollection&>(*vertices_); }
    IShapeParts& Parts() { return dynamic_cast<IShapeParts&>(*vertices_); }

    std::shared_ptr<IGeometry> vertices_;
    std::shared_ptr<IGeometry> coarse_;
    std::shared_ptr<IGeometry> fine_;
    // In the units of the original coordinates, and so used only while projected_ is false.
    double exactLength_;
    bool projected_ = false;
};

class CurvedPolyline final : public CurvedShape<IPolyline> {
public:
    using CurvedShape::CurvedShape;
};

class CurvedPolygon final : public CurvedShape<IPolygon>, public IArea {
public:
    // The area is taken at construction because the OGR geometry is not held.
    CurvedPolygon(std::shared_ptr<IGeometry> vertices, const OGRGeometry& curved)
        : CurvedShape(std::move(vertices), curved), exactArea_(ExactArea(curved)) {}

    double Area() override {
        if (!projected_) {
            return exactArea_;
        }
        return Extrapolated(dynamic_cast<IArea&>(*coarse_).Area(),
                            dynamic_cast<IArea&>(*fine_).Area());
    }
    std::shared_ptr<IPoint> Centroid() override {
        return geometry::MakePoint(CentroidXY(), geometry::Dimensions{}, SpatialReference());
    }
    PointZM CentroidXY() override {
        const PointZM coarse = dynamic_cast<IArea&>(*coarse_).CentroidXY();
        // No exact centroid is stored, so this path serves the unprojected shape too. X and Y are
        // extrapolated separately: 10.004 and 10.001 give 10.
        const PointZM fine = dynamic_cast<IArea&>(*fine_).CentroidXY();
        return PointZM{Extrapolated(coarse.X, fine.X), Extrapolated(coarse.Y, fine.Y), 0, 0};
    }

private:
    double exactArea_;
};

} // namespace

std::shared_ptr<IGeometry> MeasuredAsCurved(std::shared_ptr<IGeometry> linearised,
                                            const OGRGeometry& curved) {
    // The pointer must not be null. The type is read before the shape is moved into its wrapper,
    // and a shape of another kind goes back as it came.
    switch (linearised->GeometryType()) {
    case geometry_type::kPolyline:
        return std::make_shared<CurvedPolyline>(std::move(linearised), curved);
    case geometry_type::kPolygon:
        return std::make_shared<CurvedPolygon>(std::move(linearised), curved);
    default:
        return linearised;
    }
}

} // namespace tarnwick::gdal
