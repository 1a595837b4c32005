/*
 * Returns the figures a test wrote down and computes nothing, so area, length and centroid may
 * disagree with the vertices. The functions at the end give back a factory, not a shape: each call
 * of the factory builds a new object from its own copy of the figures, with its projection count
 * at zero.
 */
#pragma once
// Shapes whose measures are given outright, so that a writer's output can be compared with
// figures chosen by hand; they count their projections.

#include "platform/IFeatureClass.h"
#include "platform/IGeometry.h"

#include <cmath>
#include <memory>
#include <vector>

namespace tarnwick::testing {

// The field order matters to callers that use plain braces: {0, 3, 0, 0, {...}} is area 0, length
// 3, centroid (0, 0), then the vertices.
struct FixedFigures {
    double area = 0;
    double length = 0;
    double centroidX = 0;
    double centroidY = 0;
    std::vector<PointZM> vertices;
};

class FixedPoint final : public IPoint {
public:
    explicit FixedPoint(PointZM p) : p_(p) {}
    int32_t GeometryType() override { return geometry_type::kPoint; }
    bool IsEmpty() override { return false; }
    std::shared_ptr<ISpatialReference> SpatialReference() override { return nullptr; }
    // The coordinates stay as they are, so output written after a projection can still be compared
    // with the given figures.
    void Project(const std::shared_ptr<ISpatialReference>&) override { ++projections; }
    bool ZAware() override { return true; }
    bool MAware() override { return true; }
    double X() override { return p_.X; }
    double Y() override { return p_.Y; }
    double Z() override { return p_.Z; }
    double M() override { return p_.M; }
    int projections = 0;

private:
    PointZM p_;
};

// A multipoint, polyline or polygon, by its geometry type.
class FixedShape final : public IMultipoint,
                         public IPolyline,
                         public IPolygon,
                         public IArea,
                         public IPointCollection {
public:
    // One object implements all the shape interfaces, so a cast to IPolygon succeeds for a
    // polyline too; the type given here is what tells them apart.
    FixedShape(int32_t type, FixedFigures figures) : type_(type), figures_(std::move(figures)) {}
    int32_t GeometryType() override { return type_; }
    // Vertices alone decide this: a shape given an area but no vertices counts as empty.
    bool IsEmpty() override { return figures_.vertices.empty(); }
    std::shared_ptr<ISpatialReference> SpatialReference() override { return nullptr; }
    void Project(const std::shared_ptr<ISpatialReference>&) override { ++projections; }
    bool ZAware() override { return true; }
    bool MAware() override { return true; }
    double Length() override { return figures_.length; }
    double Area() override { return figures_.area; }
    std::shared_ptr<IPoint> Centroid() override {
        // The centroid has no Z or M, hence NaN, although the point says it is aware of both. It
        // is a new point each time, so projecting it does not raise the shape's own count.
        return std::make_shared<FixedPoint>(
            PointZM{figures_.centroidX, figures_.centroidY, std::nan(""), std::nan("")});
    }
    int32_t PointCount() override { return static_cast<int32_t>(figures_.vertices.size()); }
    PointZM Point(int32_t index) override {
        // An index out of range throws std::out_of_range; a negative one becomes a huge size_t and
        // throws as well.
        return figures_.vertices.at(static_cast<size_t>(index));
    }
    int projections = 0;

private:
    int32_t type_;
    FixedFigures figures_;
};

inline auto FixedPolygon(FixedFigures figures) {
    return [figures] { return std::make_shared<FixedShape>(geometry_type::kPolygon, figures); };
}
inline auto FixedPolyline(FixedFigures figures) {
    return [figures] { return std::make_shared<FixedShape>(geometry_type::kPolyline, figures); };
}
inline auto FixedMultipoint(std::vector<PointZM> points) {
    return [points] {
        return std::make_shared<FixedShape>(geometry_type::kMultipoint,
                                            FixedFigures{0, 0, 0, 0, points});
    };
}
inline auto FixedSinglePoint(PointZM p) {
    return [p] { return std::make_shared<FixedPoint>(p); };
}

} // namespace tarnwick::testing
