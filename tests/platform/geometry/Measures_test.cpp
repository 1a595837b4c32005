/*
 * Compares the planar length, area and centroid of shapes with the figures GEOS gives for the same
 * WKT. A table of polygons and lines, in projected and geographic references, drives that
 * comparison. Two more tests use polygons simple enough to work out by hand: one collapsed to a
 * single point and one with a hole.
 */
#include "IndependentFigures.h"
#include "platform/geometry/Measures.h"
#include "platform/geometry/Shapes.h"
#include "platform/geometry/SpatialReference.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace tarnwick::geometry {
namespace {

using testing::MeasureWithShapely;

// Agreement to 1e-9 of the figure, or of the shape's size for figures near zero.
void ExpectAgrees(double ours, double geos, double size, const char* what) {
    // Taking the larger of figure and size keeps the tolerance above zero when the expected figure
    // is 0, as for the area of a collapsed polygon.
    EXPECT_NEAR(ours, geos, 1e-9 * std::max(std::fabs(geos), size)) << what;
}

struct MeasureCase {
    std::string name;
    std::string reference;
    std::string wkt;
};

void PrintTo(const MeasureCase& c, std::ostream* os) {
    *os << c.name << ": " << c.wkt;
}

class MeasuresAgreeWithGeos : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(MeasuresAgreeWithGeos, ForAreaLengthAndCentroid) {
    const MeasureCase& c = GetParam();
    auto shape = ShapeFromWkt(c.wkt, SpatialReference::FromDefinition(c.reference));
    // GEOS sees only the coordinates and not the reference, so agreement means our figures are
    // planar and in the coordinates' own units, even degrees for EPSG:4326.
    const auto geos = MeasureWithShapely(c.wkt);
    // A typical extent in coordinate units. The length keeps it positive when the area is 0: the
    // collapsed polygon has length 6 * sqrt(2), about 8.49. Areas are compared against its square,
    // so the units match.
    const double size = std::sqrt(geos.area) + geos.length;
    ExpectAgrees(QueryInterface<ICurve>(shape)->Length(), geos.length, size, "length");
    // Lines offer no IArea, so for them the test ends with the length.
    if (auto area = QueryInterface<IArea>(shape)) {
        ExpectAgrees(area->Area(), geos.area, size * size, "area");
        auto centroid = area->Centroid();
        ExpectAgrees(centroid->X(), geos.centroidX, size, "centroid X");
        ExpectAgrees(centroid->Y(), geos.centroidY, size, "centroid Y");
    }
}

INSTANTIATE_TEST_SUITE_P(
    MeasureFixtures, MeasuresAgreeWithGeos,
    ::testing::Values(
        // Holes run the same way as their exterior: orientation must not matter.
        MeasureCase{"ProjectedPolygonWithHoles", "EPSG:3857",
                    "POLYGON ((-221000.25 6600000.5, -179500.75 6601200, -180250 6650400.125, "
                    "-200000 6640000, -220400.5 6649800, -221000.25 6600000.5), "
                    "(-210000 6610000, -200000 6610000, -200000 6620000, -210000 6620000, "
                    "-210000 6610000), "
                    "(-195000 6630000, -185000 6630000, -190000 6640000, -195000 6630000))"},
        MeasureCase{"ProjectedMultipolygon", "EPSG:27700",
                    "MULTIPOLYGON (((400000 300000, 400000 310000, 412000 310000, 412000 300000, "
                    "400000 300000), (402000 302000, 405000 302000, 405000 305000, "
                    "402000 302000)), ((420000.5 300000, 430000 300500.25, 425000 309000, "
                    "420000.5 300000)))"},
        MeasureCase{"GeographicPolygonWithHole", "EPSG:4326",
                    "POLYGON ((-2.5 52.1, -1.25 52.05, -1.3 52.9, -2.45 52.95, -2.5 52.1), "
                    "(-2.1 52.3, -1.9 52.3, -1.9 52.5, -2.1 52.5, -2.1 52.3))"},
        MeasureCase{"GeographicMultipolygon", "EPSG:4326",
                    "MULTIPOLYGON (((-2.5 52.1, -1.25 52.05, -1.3 52.9, -2.5 52.1)), "
                    "((10.125 45.5, 10.75 45.5, 10.75 46.25, 10.125 46.25, 10.125 45.5), "
                    "(10.25 45.75, 10.5 45.75, 10.5 46, 10.25 45.75)))"},
        MeasureCase{"ProjectedMultilinestring", "EPSG:3857",
                    "MULTILINESTRING ((-221000.25 6600000.5, -179500.75 6601200, "
                    "-180250 6650400.125), (1000 2000, 1003 2004))"},
        // Without area the centre of the boundary stands in, as GEOS has it.
        MeasureCase{"CollapsedPolygon", "EPSG:3857", "POLYGON ((0 0, 1 1, 3 3, 0 0))"}),
    [](const auto& test) { return test.param.name; });

// With neither area nor length there is nothing to weight by, and a division by either would give
// NaN. The centroid must then be the repeated vertex itself.
TEST(Measures, PolygonWithoutLengthHasItsVertexAsCentroid) {
    auto polygon = ShapeFromWkt("POLYGON ((3 4, 3 4, 3 4, 3 4))", nullptr);
    auto centroid = QueryInterface<IArea>(polygon)->Centroid();
    EXPECT_EQ(QueryInterface<IArea>(polygon)->Area(), 0);
    EXPECT_EQ(centroid->X(), 3);
    EXPECT_EQ(centroid->Y(), 4);
}

// The rings do not repeat their first point, so the expected 40 and 8 also show that the closing
// segment is counted. Whole numbers this small are exact in a double, which allows EXPECT_EQ
// without a tolerance.
TEST(Measures, LengthOfAPolygonIncludesItsHoles) {
    auto polygon =
        ShapeFromWkt("POLYGON ((0 0, 10 0, 10 10, 0 10), (2 2, 4 2, 4 4, 2 4))", nullptr);
    EXPECT_EQ(QueryInterface<ICurve>(polygon)->Length(), 40 + 8);
    EXPECT_EQ(QueryInterface<IArea>(polygon)->Area(), 100 - 4);
}

} // namespace
} // namespace tarnwick::geometry
