/*
 * Derives a feature's ring, name and value from its index by arithmetic alone, so the same index
 * gives the same feature on each call. MakeRing scales one shared star shape and moves it to a
 * centre taken from Spread.
 */
#include "bench/writers/GeneratedFeatures.h"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

namespace tarnwick::bench {
namespace {

// Weyl sequences: well spread, and free of the cost of a random generator.
double Spread(int64_t index, double step) {
    // The fractional part, from 0 up to but not including 1.
    const double x = static_cast<double>(index) * step;
    return x - std::floor(x);
}

struct UnitStar {
    std::array<double, kRingPoints - 1> dx;
    std::array<double, kRingPoints - 1> dy;
};

// Alternate vertices pulled in, so the ring is not convex and its centroid is worth computing.
const UnitStar& Star() {
    static const UnitStar star = [] {
        UnitStar s{};
        const int n = kRingPoints - 1;
        for (int k = 0; k < n; ++k) {
            const double angle = 2 * std::numbers::pi * k / n;
            // With 15 distinct vertices, 14 and 0 are neighbours that both reach 1.0.
            const double reach = k % 2 == 0 ? 1.0 : 0.6;
            s.dx[static_cast<size_t>(k)] = reach * std::cos(angle);
            s.dy[static_cast<size_t>(k)] = reach * std::sin(angle);
        }
        return s;
    }();
    return star;
}

} // namespace

void MakeRing(int64_t index, PointZM* out) {
    const UnitStar& star = Star();
    // Centres keep within 179 degrees of longitude and 80 of latitude, so rings cross neither the
    // antimeridian nor a pole. Index 1 gives longitude -179 + 358 * 0.618 = 42.26.
    const double lon = -179.0 + 358.0 * Spread(index, 0.6180339887498949);
    const double lat = -80.0 + 160.0 * Spread(index, 0.7548776662466927);
    const double radius = 0.002 + 0.02 * Spread(index, 0.5698402909980532);
    for (int k = 0; k < kRingPoints - 1; ++k) {
        const auto at = static_cast<size_t>(k);
        out[k] = PointZM{lon + radius * star.dx[at], lat + radius * star.dy[at], 0, 0};
    }
    out[kRingPoints - 1] = out[0];
}

void AppendFeatureName(int64_t index, std::string& out) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, FeatureId(index)).ptr;
    out += "Озеро № ";
    out.append(digits, end);
    out += " — Zürichsee";
}

double FeatureValue(int64_t index) {
    return 1000.0 * Spread(index, 0.4142135623730950);
}

} // namespace tarnwick::bench
