#include "platform/geometry/Measures.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace tarnwick::geometry {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

size_t RingEnd(const VertexBuffer& v, size_t ring) {
    return ring + 1 < v.ringStarts.size() ? static_cast<size_t>(v.ringStarts[ring + 1])
                                          : v.points.size();
}

size_t PartEnd(const VertexBuffer& v, size_t part) {
    return part + 1 < v.partStarts.size() ? static_cast<size_t>(v.partStarts[part + 1])
                                          : v.ringStarts.size();
}

// Twice the signed area and six times its signed first moments, about an origin near the
// shape so that large projected coordinates keep their precision.
struct RingSums {
    double area2 = 0;
    double x6 = 0;
    double y6 = 0;
};

// Unscaled, the factor of 1 is left out, which changes no double; each vertex's offsets are
// taken once and kept for the next segment.
template <bool Scaled>
RingSums SumRing(const PointZM* p, size_t n, double ox, double oy, double scale) {
    RingSums s;
    if (n < 2) {
        return s;
    }
    const auto offset = [&](double value, double origin) {
        return Scaled ? (value - origin) * scale : value - origin;
    };
    double x0 = offset(p[0].X, ox);
    double y0 = offset(p[0].Y, oy);
    for (size_t i = 1; i < n; ++i) {
        const double x1 = offset(p[i].X, ox);
        const double y1 = offset(p[i].Y, oy);
        const double cross = x0 * y1 - x1 * y0;
        s.area2 += cross;
        s.x6 += (x0 + x1) * cross;
        s.y6 += (y0 + y1) * cross;
        x0 = x1;
        y0 = y1;
    }
    return s;
}

// Exterior rings count positive and holes negative, whichever way they run.
template <class Visit> void ForEachRingSigned(const VertexBuffer& v, Visit visit) {
    for (size_t part = 0; part < v.partStarts.size(); ++part) {
        const size_t first = static_cast<size_t>(v.partStarts[part]);
        for (size_t ring = first; ring < PartEnd(v, part); ++ring) {
            const size_t begin = static_cast<size_t>(v.ringStarts[ring]);
            visit(v.points.data() + begin, RingEnd(v, ring) - begin, ring == first ? 1.0 : -1.0);
        }
    }
}

// The plain formula squares the differences, which overflows past 1e154 and underflows below
// 1e-154; hypot does neither, at a cost paid only there.
double SegmentLength(double dx, double dy) {
    const double d = std::sqrt(dx * dx + dy * dy);
    return std::isfinite(d) && (d != 0 || (dx == 0 && dy == 0)) ? d : std::hypot(dx, dy);
}

// A power of two that brings the shape's coordinates about the origin near 1, exactly.
double UnitScale(const VertexBuffer& v, double ox, double oy) {
    double extent = 0;
    for (const PointZM& p : v.points) {
        extent = std::fmax(extent, std::fmax(std::fabs(p.X - ox), std::fabs(p.Y - oy)));
    }
    return extent > 0 && std::isfinite(extent) ? std::ldexp(1.0, -std::ilogb(extent)) : 1.0;
}

} // namespace

double TotalLength(const VertexBuffer& v) {
    double total = 0;
    for (size_t ring = 0; ring < v.ringStarts.size(); ++ring) {
        const size_t end = RingEnd(v, ring);
        for (size_t i = static_cast<size_t>(v.ringStarts[ring]); i + 1 < end; ++i) {
            total +=
                SegmentLength(v.points[i + 1].X - v.points[i].X, v.points[i + 1].Y - v.points[i].Y);
        }
    }
    return total;
}

double PolygonArea(const VertexBuffer& v) {
    return PolygonAreaAndCentroid(v).area;
}

PointZM PolygonCentroid(const VertexBuffer& v) {
    return PolygonAreaAndCentroid(v).centroid;
}

AreaAndCentroid PolygonAreaAndCentroid(const VertexBuffer& v) {
    AreaAndCentroid result{0, PointZM{kNaN, kNaN, kNaN, kNaN}};
    PointZM& c = result.centroid;
    if (v.points.empty()) {
        return result;
    }
    const double ox = v.points.front().X;
    const double oy = v.points.front().Y;
    // The area from the same ring sums as the centroid's first moments: one pass for both.
    double area2 = 0;
    auto sums = [&](double scale, bool withArea) {
        RingSums total;
        ForEachRingSigned(v, [&](const PointZM* p, size_t n, double sign) {
            const RingSums s = scale == 1 ? SumRing<false>(p, n, ox, oy, scale)
                                          : SumRing<true>(p, n, ox, oy, scale);
            if (withArea) {
                area2 += sign * std::fabs(s.area2);
            }
            // Orient the ring's sums so that its area has the sign it counts with.
            const double k = (s.area2 < 0 ? -1.0 : 1.0) * sign;
            total.area2 += k * s.area2;
            total.x6 += k * s.x6;
            total.y6 += k * s.y6;
        });
        return total;
    };
    double scale = 1;
    RingSums total = sums(scale, true);
    result.area = area2 / 2;
    if (!std::isfinite(total.x6) || !std::isfinite(total.y6) || !std::isfinite(total.area2)) {
        // Moments of huge coordinates overflow; the centroid does not depend on the scale.
        scale = UnitScale(v, ox, oy);
        total = sums(scale, false);
    }
    if (total.area2 != 0) {
        c.X = ox + total.x6 / (3 * total.area2) / scale;
        c.Y = oy + total.y6 / (3 * total.area2) / scale;
        return result;
    }
    // No area: the middle of the boundary, each segment weighted by its length.
    double length = 0;
    double sx = 0;
    double sy = 0;
    double firstX = 0;
    double firstY = 0;
    for (size_t ring = 0; ring < v.ringStarts.size(); ++ring) {
        const size_t begin = static_cast<size_t>(v.ringStarts[ring]);
        firstX += v.points[begin].X - ox;
        firstY += v.points[begin].Y - oy;
        for (size_t i = begin; i + 1 < RingEnd(v, ring); ++i) {
            const double dx = v.points[i + 1].X - v.points[i].X;
            const double dy = v.points[i + 1].Y - v.points[i].Y;
            const double d = SegmentLength(dx, dy);
            length += d;
            sx += d * ((v.points[i].X - ox) + (v.points[i + 1].X - ox)) / 2;
            sy += d * ((v.points[i].Y - oy) + (v.points[i + 1].Y - oy)) / 2;
        }
    }
    if (length > 0) {
        c.X = ox + sx / length;
        c.Y = oy + sy / length;
    } else {
        const double rings = static_cast<double>(v.ringStarts.size());
        c.X = ox + firstX / rings;
        c.Y = oy + firstY / rings;
    }
    return result;
}

} // namespace tarnwick::geometry
