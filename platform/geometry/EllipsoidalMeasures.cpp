/*
 * Measures shapes on the ellipsoid of their reference's datum by taking each vertex back to
 * longitude and latitude and handing the result to the geodesic library. The constructor does the
 * setup once: it parses the definition, reads the ellipsoid, builds the PROJ operation and tries
 * it, raising an error at the first step that cannot be met. The measures then go ring by ring
 * through one shared conversion, which reports failure instead of returning bad coordinates, and a
 * failure turns the whole figure into NaN. All of them read the operation and ellipsoid held in
 * the state.
 */
#include "platform/geometry/EllipsoidalMeasures.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/geometry/ProjContext.h"

#include <cmath>
#include <geodesic.h>
#include <limits>
#include <vector>

namespace tarnwick::geometry {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The reason is appended to the sentence, so callers pass a fragment such as "is unknown". The
// constructor relies on this never returning: it uses the pointers it has just tested without
// further checks.
[[noreturn]] void RaiseUnusable(const std::string& name, const std::string& why) {
    Raise(errors::kProjectionError, "PROJ",
          "Ellipsoidal measures need a horizontal spatial reference with a datum: '" + name + "' " +
              why);
}

// Compound and bound references pass on their type alone, whatever they are built on; the
// constructor's later checks of the geodetic base turn away those without a geographic one.
bool IsHorizontal(PJ_TYPE type) {
    switch (type) {
    case PJ_TYPE_GEOGRAPHIC_2D_CRS:
    case PJ_TYPE_GEOGRAPHIC_3D_CRS:
    case PJ_TYPE_PROJECTED_CRS:
    case PJ_TYPE_COMPOUND_CRS:
    case PJ_TYPE_BOUND_CRS:
        return true;
    default:
        return false;
    }
}

// Ring or path i of a buffer: [first, end) in its points.
struct Span {
    size_t first;
    size_t end;
};

// Without ring starts the whole buffer is one ring. The last ring has no following start, so it
// ends with the points: starts {0, 5} over 9 points give [0, 5) and [5, 9).
Span RingSpan(const VertexBuffer& v, size_t ring) {
    const auto& starts = v.ringStarts;
    if (starts.empty()) {
        return {0, v.points.size()};
    }
    const size_t first = static_cast<size_t>(starts[ring]);
    const size_t end =
        ring + 1 < starts.size() ? static_cast<size_t>(starts[ring + 1]) : v.points.size();
    return {first, end};
}

size_t RingCount(const VertexBuffer& v) {
    return v.ringStarts.empty() ? (v.points.empty() ? 0 : 1) : v.ringStarts.size();
}

} // namespace

struct EllipsoidalMeasures::State {
    // Bound to the thread that constructs the state.
    ProjContext& context = ProjContext::ForThisThread();
    std::unique_ptr<PJ, PjDeleter> toLonLat; // null when the reference is longitude/latitude
    geod_geodesic geodesic{};
    double a = 0;
    double f = 0;

    // Longitude and latitude of each vertex of the span, in degrees; false when one cannot be
    // taken back.
    bool LonLatOf(const VertexBuffer& v, Span span, std::vector<double>& lon,
                  std::vector<double>& lat) const {
        const size_t n = span.end - span.first;
        lon.resize(n);
        lat.resize(n);
        for (size_t i = 0; i < n; ++i) {
            lon[i] = v.points[span.first + i].X;
            lat[i] = v.points[span.first + i].Y;
        }
        // Converts both arrays in place. PROJ marks a vertex it cannot convert with infinite
        // coordinates, which the loop below looks for, so the return value is not needed.
        if (toLonLat && n > 0) {
            proj_trans_generic(toLonLat.get(), PJ_FWD, lon.data(), sizeof(double), n, lat.data(),
                               sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
        }
        for (size_t i = 0; i < n; ++i) {
            if (!std::isfinite(lon[i]) || !std::isfinite(lat[i])) {
                return false;
            }
        }
        return true;
    }
};

EllipsoidalMeasures::EllipsoidalMeasures(const std::shared_ptr<ISpatialReference>& reference)
    : state_(std::make_unique<State>()) {
    const std::string definition = reference ? reference->Definition() : std::string();
    const std::string name = reference ? reference->Name() : std::string("Unknown");
    if (definition.empty()) {
        RaiseUnusable(name, "is unknown");
    }
    ProjContext& context = state_->context;
    PJ_CONTEXT* ctx = context.Get();
    context.ClearMessage();
    std::unique_ptr<PJ, PjDeleter> crs(context.CreateCrs(definition));
    if (!crs) {
        const std::string reason = context.Describe(0);
        RaiseUnusable(name, "is not understood" + (reason.empty() ? "" : ": " + reason));
    }
    if (!IsHorizontal(proj_get_type(crs.get()))) {
        RaiseUnusable(name, "is not a horizontal reference");
    }
    std::unique_ptr<PJ, PjDeleter> geodetic(proj_crs_get_geodetic_crs(ctx, crs.get()));
    std::unique_ptr<PJ, PjDeleter> ellipsoid(geodetic ? proj_get_ellipsoid(ctx, geodetic.get())
                                                      : nullptr);
    double b = 0;
    int computed = 0;
    double inverseFlattening = 0;
    // A missing geodetic reference leaves the ellipsoid null too, so both cases end here and the
    // geodetic pointer is set from here on.
    if (!ellipsoid || !proj_ellipsoid_get_parameters(ctx, ellipsoid.get(), &state_->a, &b,
                                                     &computed, &inverseFlattening)) {
        RaiseUnusable(name, "has no ellipsoid");
    }
    // PROJ gives an inverse flattening of 0 for a sphere, which must become a flattening of 0 and
    // not a division by zero; 298.257 gives about 0.0033528.
    state_->f = inverseFlattening > 0 ? 1.0 / inverseFlattening : 0.0;
    geod_init(&state_->geodesic, state_->a, state_->f);

    const PJ_TYPE geodeticType = proj_get_type(geodetic.get());
    if (geodeticType != PJ_TYPE_GEOGRAPHIC_2D_CRS && geodeticType != PJ_TYPE_GEOGRAPHIC_3D_CRS) {
        RaiseUnusable(name, "has no geographic base reference");
    }
    // Even a geographic reference goes through PROJ: its units, axis order or prime meridian
    // may differ from plain degrees east of Greenwich.
    std::unique_ptr<PJ, PjDeleter> declared(
        proj_create_crs_to_crs_from_pj(ctx, crs.get(), geodetic.get(), nullptr, nullptr));
    // Normalizing puts longitude first whatever order the reference declares, which LonLatOf
    // relies on when it takes X as longitude.
    state_->toLonLat.reset(declared ? proj_normalize_for_visualization(ctx, declared.get())
                                    : nullptr);
    if (!state_->toLonLat) {
        const std::string reason = context.Describe(0);
        RaiseUnusable(name, "cannot be taken back to longitude and latitude" +
                                (reason.empty() ? "" : ": " + reason));
    }
    // A projection PROJ has no inverse for (Bacon's globular, say) makes the operation all the
    // same, and every vertex fails: every figure would be empty.
    proj_errno_reset(state_->toLonLat.get());
    proj_trans(state_->toLonLat.get(), PJ_FWD, proj_coord(0, 0, 0, 0));
    // Only a missing inverse counts. Any other error says no more than that the trial point (0, 0)
    // lies where this projection cannot be undone, while real vertices may convert.
    if (proj_errno(state_->toLonLat.get()) == PROJ_ERR_OTHER_NO_INVERSE_OP) {
        Raise(errors::kProjectionError, "PROJ",
              "Ellipsoidal measures need every vertex in longitude and latitude: '" +
                  (name.empty() || name == "unknown" ? definition : name) +
                  "' has no inverse, so PROJ cannot take its coordinates back to them");
    }
}

EllipsoidalMeasures::~EllipsoidalMeasures() = default;

double EllipsoidalMeasures::PolygonArea(const VertexBuffer& vertices) const {
    const size_t rings = RingCount(vertices);
    std::vector<double> lon, lat;
    double total = 0;
    size_t part = 0;
    for (size_t ring = 0; ring < rings; ++ring) {
        const auto& parts = vertices.partStarts;
        // Moves to the part that holds this ring; it only goes forward, so rings must be visited
        // in order. With part starts {0, 2} and three rings, rings 0 and 2 are exteriors and ring
        // 1 a hole: areas 100, 10 and 50 total 140.
        while (part + 1 < parts.size() && static_cast<size_t>(parts[part + 1]) <= ring) {
            ++part;
        }
        const bool exterior = parts.empty() ? ring == 0 : static_cast<size_t>(parts[part]) == ring;
        if (!state_->LonLatOf(vertices, RingSpan(vertices, ring), lon, lat)) {
            return kNaN;
        }
        // The closing repeat of the first vertex adds an edge of no length.
        double area = 0;
        // The library takes latitude first and signs the area by the ring's direction, hence the
        // absolute values below.
        geod_polygonarea(&state_->geodesic, lat.data(), lon.data(), static_cast<int>(lat.size()),
                         &area, nullptr);
        total += exterior ? std::fabs(area) : -std::fabs(area);
    }
    return total;
}

double EllipsoidalMeasures::TotalLength(const VertexBuffer& vertices) const {
    const size_t paths = RingCount(vertices);
    std::vector<double> lon, lat;
    double total = 0;
    for (size_t path = 0; path < paths; ++path) {
        if (!state_->LonLatOf(vertices, RingSpan(vertices, path), lon, lat)) {
            return kNaN;
        }
        // Starts at the second vertex, so an empty or single-vertex path adds nothing. No closing
        // edge is added: a ring's length counts it only if the first vertex is repeated.
        for (size_t i = 1; i < lon.size(); ++i) {
            double distance = 0;
            geod_inverse(&state_->geodesic, lat[i - 1], lon[i - 1], lat[i], lon[i], &distance,
                         nullptr, nullptr);
            total += distance;
        }
    }
    return total;
}

PointZM EllipsoidalMeasures::LonLat(const PointZM& point) const {
    VertexBuffer one;
    one.points.push_back(point);
    std::vector<double> lon, lat;
    if (!state_->LonLatOf(one, Span{0, 1}, lon, lat)) {
        return PointZM{kNaN, kNaN, kNaN, kNaN};
    }
    return PointZM{lon[0], lat[0], kNaN, kNaN};
}

double EllipsoidalMeasures::SemiMajorAxis() const {
    return state_->a;
}

double EllipsoidalMeasures::Flattening() const {
    return state_->f;
}

} // namespace tarnwick::geometry
