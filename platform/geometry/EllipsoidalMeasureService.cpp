/*
 * Answers area, length and longitude/latitude queries by handing a shape's vertices to an
 * EllipsoidalMeasures that belongs to the calling thread. The service itself holds just the
 * reference and a number. Each query fetches the thread's measures, which are rebuilt when they
 * were last made for another service.
 */
#include "platform/geometry/EllipsoidalMeasureService.h"

#include "platform/IFeatureClass.h"
#include "platform/geometry/EllipsoidalMeasures.h"
#include "platform/geometry/ProjContext.h"
#include "platform/geometry/Shapes.h"

#include <atomic>
#include <cstdint>

namespace tarnwick::geometry {

namespace {

class EllipsoidalMeasureService final : public IEllipsoidalMeasures {
public:
    explicit EllipsoidalMeasureService(std::shared_ptr<ISpatialReference> reference)
        : reference_(std::move(reference)) {
        (void)Local(); // fails here, on the planning thread, rather than at the first feature
    }

    double Area(IGeometry& shape) override {
        const auto* held = dynamic_cast<const HoldsVertices*>(&shape);
        // A shape that does not expose its vertices, or is not a polygon, measures 0 rather than
        // raising.
        return held != nullptr && shape.GeometryType() == geometry_type::kPolygon
                   ? Local().PolygonArea(held->Vertices())
                   : 0.0;
    }
    double Length(IGeometry& shape) override {
        const auto* held = dynamic_cast<const HoldsVertices*>(&shape);
        return held != nullptr && shape.GeometryType() != geometry_type::kMultipoint
                   ? Local().TotalLength(held->Vertices())
                   : 0.0;
    }
    PointZM LonLat(const PointZM& point) override { return Local().LonLat(point); }

private:
    // This thread's measures for this service, made at its first call on the thread.
    EllipsoidalMeasures& Local() {
        // Made before, so destroyed after, the measures that use it.
        (void)ProjContext::ForThisThread();
        thread_local uint64_t owner = 0;
        thread_local std::unique_ptr<EllipsoidalMeasures> measures;
        // Compares numbers, not addresses, since a later service could be made at the address of a
        // destroyed one. NextId starts at 1, so the initial 0 matches no service.
        if (owner != id_ || !measures) {
            measures = std::make_unique<EllipsoidalMeasures>(reference_);
            // Set last, so that a constructor that raises leaves the old owner paired with the old
            // measures.
            owner = id_;
        }
        return *measures;
    }

    static uint64_t NextId() {
        static std::atomic<uint64_t> next{0};
        return ++next;
    }

    std::shared_ptr<ISpatialReference> reference_;
    const uint64_t id_ = NextId();
};

} // namespace

std::shared_ptr<IEllipsoidalMeasures>
MakeEllipsoidalMeasures(const std::shared_ptr<ISpatialReference>& reference) {
    return std::make_shared<EllipsoidalMeasureService>(reference);
}

} // namespace tarnwick::geometry
