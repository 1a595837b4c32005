/*
 * Computes a feature's geometry, name, value and date from its index, with no state kept between
 * calls, so features can be made in any order and come out the same. Spread turns the index into
 * fractions that place and size the shapes and give the value, while the date comes from integer
 * arithmetic. The caller supplies the coordinate vectors, which are refilled on each call.
 */
#include "bench/gdal/Recipe.h"

#include <cmath>
#include <numbers>

namespace tarnwick::bench {
namespace {

constexpr int kLineVertices = 100;

// Weyl sequences: well spread, and free of the cost of a random generator.
double Spread(int64_t index, double step) {
    const double x = static_cast<double>(index) * step;
    // The fractional part, in [0, 1): with step 0.618, index 1 gives 0.618 and index 2 gives
    // 0.236.
    return x - std::floor(x);
}

// The civil date of a count of days since 1970-01-01 (Howard Hinnant's algorithm).
Day FromDays(int64_t days) {
    // Counts from 0000-03-01 instead, so that a leap day falls at the end of its year.
    days += 719468;
    // The shift before dividing rounds negative counts down, where integer division would round
    // towards zero.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0. Day 10957 reaches here as day 306 of its year, giving mp 10,
    // hence 1 January 2000.
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

} // namespace

void MakeVertices(LayerShape shape, int64_t index, std::vector<double>& x, std::vector<double>& y) {
    // The margins keep a whole shape within 180 degrees of longitude, since none reaches more than
    // about 0.022 degrees from here.
    const double lon = -178.0 + 356.0 * Spread(index, 0.6180339887498949);
    const double lat = -78.0 + 156.0 * Spread(index, 0.7548776662466927);
    x.clear();
    y.clear();
    switch (shape) {
    case LayerShape::Point:
        x.push_back(lon);
        y.push_back(lat);
        return;
    case LayerShape::Polygon: {
        // Alternate vertices pulled in, so the ring is not convex.
        const int distinct = 11 + static_cast<int>(index % 9);
        const double radius = 0.002 + 0.02 * Spread(index, 0.5698402909980532);
        for (int k = 0; k < distinct; ++k) {
            const double angle = 2 * std::numbers::pi * k / distinct;
            const double reach = radius * (k % 2 == 0 ? 1.0 : 0.6);
            x.push_back(lon + reach * std::cos(angle));
            y.push_back(lat + reach * std::sin(angle));
        }
        // Copies the first vertex instead of computing it again, so the ring closes exactly.
        x.push_back(x.front());
        y.push_back(y.front());
        return;
    }
    case LayerShape::Line: {
        // A meander heading one way, about a kilometre long.
        const double heading = 2 * std::numbers::pi * Spread(index, 0.5698402909980532);
        const double step = 0.0001;
        for (int k = 0; k < kLineVertices; ++k) {
            const double along = step * k;
            const double across = 0.0005 * std::sin(0.3 * k);
            x.push_back(lon + along * std::cos(heading) - across * std::sin(heading));
            y.push_back(lat + along * std::sin(heading) + across * std::cos(heading));
        }
        return;
    }
    }
}

std::string FeatureName(LayerShape shape, int64_t index) {
    const std::string number = std::to_string(index + 1);
    switch (shape) {
    case LayerShape::Polygon:
        return "Озеро № " + number + " — Zürichsee";
    case LayerShape::Point:
        return "Колодец № " + number + " — Brücke";
    case LayerShape::Line:
        break;
    }
    return "Дорога № " + number + " — Straße";
}

double FeatureValue(int64_t index) {
    // Index 1 gives 41421.36, rounded to 41421, then 414.21.
    return std::round(100000.0 * Spread(index, 0.4142135623730950)) / 100.0;
}

// 7919 and 9131 share no factor, so 9131 successive indices take 9131 different days, from
// 2000-01-01 to 2024-12-30.
Day FeatureDay(int64_t index) {
    // 2000-01-01 and about 25 years on.
    return FromDays(10957 + (index * 7919) % 9131);
}

} // namespace tarnwick::bench
