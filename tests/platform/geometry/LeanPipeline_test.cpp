#include "platform/geometry/LeanPipeline.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace tarnwick::geometry {
namespace {

struct PairCase {
    std::string name;
    std::string from;
    std::string to;
    // The corners of the region the coordinates fill, X easting or longitude first.
    double west, south, east, north;
    bool lean; // whether a step comes out
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name << ": " << c.from << " to " << c.to;
}

struct Xy {
    std::vector<double> x;
    std::vector<double> y;
};

Xy Grid(const PairCase& c) {
    Xy grid;
    constexpr int kSide = 150;
    for (int i = 0; i < kSide; ++i) {
        for (int j = 0; j < kSide; ++j) {
            // Off the round numbers, so that the last bits of every product matter.
            const double u = (i + 0.6180339887498949 * (j % 7)) / kSide;
            const double v = (j + 0.7548776662466927 * (i % 5)) / kSide;
            grid.x.push_back(c.west + (c.east - c.west) * u);
            grid.y.push_back(c.south + (c.north - c.south) * v);
        }
    }
    return grid;
}

void Transform(PJ* pj, Xy& xy) {
    proj_trans_generic(pj, PJ_FWD, xy.x.data(), sizeof(double), xy.x.size(), xy.y.data(),
                       sizeof(double), xy.y.size(), nullptr, 0, 0, nullptr, 0, 0);
}

size_t BitsThatDiffer(const std::vector<double>& a, const std::vector<double>& b) {
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        differ += std::memcmp(&a[i], &b[i], sizeof(double)) != 0 ? 1 : 0;
    }
    return differ;
}

class LeanPipelineGives : public ::testing::TestWithParam<PairCase> {};

TEST_P(LeanPipelineGives, ThePipelinesFiguresToTheLastBit) {
    const PairCase& c = GetParam();
    PJ_CONTEXT* ctx = proj_context_create();
    std::unique_ptr<PJ, PjDeleter> declared(
        proj_create_crs_to_crs(ctx, c.from.c_str(), c.to.c_str(), nullptr));
    ASSERT_TRUE(declared);
    std::unique_ptr<PJ, PjDeleter> operation(proj_normalize_for_visualization(ctx, declared.get()));
    ASSERT_TRUE(operation);

    LeanPipeline lean = MakeLeanPipeline(ctx, operation.get());
    ASSERT_EQ(lean.pj != nullptr, c.lean);
    if (lean.pj) {
        Xy expected = Grid(c);
        Transform(operation.get(), expected);
        Xy ours = Grid(c);
        for (size_t i = 0; i < ours.x.size(); ++i) {
            ours.x[i] *= lean.before;
            ours.y[i] *= lean.before;
        }
        Transform(lean.pj.get(), ours);
        for (size_t i = 0; i < ours.x.size(); ++i) {
            ours.x[i] *= lean.after;
            ours.y[i] *= lean.after;
        }
        EXPECT_EQ(BitsThatDiffer(ours.x, expected.x), 0u);
        EXPECT_EQ(BitsThatDiffer(ours.y, expected.y), 0u);
        EXPECT_TRUE(std::isfinite(ours.x.front()) && std::isfinite(ours.y.back()));
    }
    lean.pj.reset();
    operation.reset();
    declared.reset();
    proj_context_destroy(ctx);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, LeanPipelineGives,
    ::testing::Values(
        PairCase{"LonLatToWebMercator", "EPSG:4326", "EPSG:3857", -179.9, -85, 179.9, 85, true},
        PairCase{"LonLatToUtm", "EPSG:4326", "EPSG:32631", -3, -80, 9, 84, true},
        PairCase{"WebMercatorToLonLat", "EPSG:3857", "EPSG:4326", -2e7, -2e7, 2e7, 2e7, true},
        PairCase{"UtmToLonLat", "EPSG:32631", "EPSG:4326", 200000, 0, 800000, 9e6, true},
        // A datum shift between two projections: no step converts only degrees.
        PairCase{"BritishGridToWebMercator", "EPSG:27700", "EPSG:3857", 1e5, 1e5, 6e5, 9e5, false},
        // Several operations, one chosen for each point: PROJ keeps its choice.
        PairCase{"Nad27ToLonLat", "EPSG:4267", "EPSG:4326", -120, 30, -80, 48, false},
        PairCase{"LonLatToLambertEurope", "EPSG:4326", "EPSG:3035", -16, 32, 40, 72, false}),
    [](const auto& test) { return test.param.name; });

} // namespace
} // namespace tarnwick::geometry
