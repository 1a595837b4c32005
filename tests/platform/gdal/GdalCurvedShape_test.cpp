#include "platform/IFeatureClass.h"
#include "platform/gdal/GdalShape.h"
#include "platform/geometry/SpatialReference.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <ogr_geometry.h>

namespace tarnwick::gdal {
namespace {

constexpr double kPi = std::numbers::pi;

// Curves about 45°N in UTM zone 32N, whose figures are known exactly: a disc of radius 100, a
// half-disc of radius 100 closed by its diameter, an annulus of radii 100 and 50, a semicircle
// and a quarter circle of radius 100 joined by a straight 100.
struct CurveCase {
    const char* name;
    const char* wkt;
    int32_t kind;
    double area; // NaN for lines
    double length;
    double centroidX; // NaN for lines
    double centroidY;
};

void PrintTo(const CurveCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr double kX = 500000;
constexpr double kY = 5000000;

const CurveCase kCases[] = {
    {"Disc", "CURVEPOLYGON (CIRCULARSTRING (499900 5000000,500100 5000000,499900 5000000))",
     geometry_type::kPolygon, kPi * 1e4, 2 * kPi * 100, kX, kY},
    {"HalfDisc",
     "CURVEPOLYGON (COMPOUNDCURVE (CIRCULARSTRING (499900 5000000,500000 5000100,"
     "500100 5000000),(500100 5000000,499900 5000000)))",
     geometry_type::kPolygon, kPi * 1e4 / 2, kPi * 100 + 200, kX, kY + 400 / (3 * kPi)},
    {"Annulus",
     "MULTISURFACE (CURVEPOLYGON (CIRCULARSTRING (499900 5000000,500100 5000000,"
     "499900 5000000),CIRCULARSTRING (499950 5000000,500050 5000000,499950 5000000)))",
     geometry_type::kPolygon, kPi * 7500, 2 * kPi * 150, kX, kY},
    {"ArcsAndAStraight",
     "MULTICURVE (CIRCULARSTRING (499900 5000000,500000 5000100,500100 5000000),"
     "COMPOUNDCURVE (CIRCULARSTRING (500100 5000000,500170.710678118655 5000029.289321881345,"
     "500200 5000100),(500200 5000100,500300 5000100)))",
     geometry_type::kPolyline, kNone, kPi * 100 + kPi * 50 + 100, kNone, kNone},
};

std::shared_ptr<IGeometry> Shape(const CurveCase& c, const std::shared_ptr<ISpatialReference>& sr) {
    OGRGeometry* geometry = nullptr;
    EXPECT_EQ(OGRGeometryFactory::createFromWkt(c.wkt, nullptr, &geometry), OGRERR_NONE);
    std::unique_ptr<OGRGeometry> owned(geometry);
    return ShapeFromOgr(owned.get(), c.kind, sr, [] { return std::string("feature 1"); });
}

// Length and area within that fraction of the exact figures, and the centroid.
void ExpectFigures(const std::shared_ptr<IGeometry>& shape, const CurveCase& c, double scale,
                   double tolerance) {
    const double length = QueryInterface<ICurve>(shape)->Length();
    EXPECT_NEAR(length, c.length * scale, c.length * scale * tolerance);
    auto area = QueryInterface<IArea>(shape);
    ASSERT_EQ(area != nullptr, !std::isnan(c.area));
    if (!area) {
        return;
    }
    EXPECT_NEAR(area->Area(), c.area * scale * scale, c.area * scale * scale * tolerance);
    const PointZM centroid = area->CentroidXY();
    // Extrapolated in every case: within 1e-9 of the shape's size, not of its distance from 0, 0.
    EXPECT_NEAR(centroid.X, c.centroidX * scale, 100 * scale * 1e-9);
    EXPECT_NEAR(centroid.Y, c.centroidY * scale, 100 * scale * 1e-9);
}

class Curves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Curves, AreMeasuredExactlyWhereTheyAreNotProjected) {
    const auto utm = geometry::SpatialReference::FromDefinition("EPSG:32632");
    auto shape = Shape(GetParam(), utm);
    shape->Project(utm);
    // As exact as coordinates of six digits before the point can say where an arc runs.
    ExpectFigures(shape, GetParam(), 1, 1e-12);
}

TEST_P(Curves, AreMeasuredWithin1e9WhereTheyAreProjected) {
    // UTM zone 32N with twice its scale and false easting: every figure doubles, exactly.
    const auto doubled = geometry::SpatialReference::FromDefinition(
        "+proj=tmerc +lat_0=0 +lon_0=9 +k_0=1.9992 +x_0=1000000 +y_0=0 +datum=WGS84 +units=m "
        "+no_defs");
    auto shape = Shape(GetParam(), geometry::SpatialReference::FromDefinition("EPSG:32632"));
    shape->Project(doubled);
    ExpectFigures(shape, GetParam(), 2, 1e-9);
}

TEST_P(Curves, KeepTheVerticesOfGdalsLinearisation) {
    OGRGeometry* geometry = nullptr;
    ASSERT_EQ(OGRGeometryFactory::createFromWkt(GetParam().wkt, nullptr, &geometry), OGRERR_NONE);
    std::unique_ptr<OGRGeometry> owned(geometry);
    std::unique_ptr<OGRGeometry> linear(owned->getLinearGeometry());
    auto expected = ShapeFromOgr(linear.get(), GetParam().kind, nullptr, [] { return ""; });
    auto shape = ShapeFromOgr(owned.get(), GetParam().kind, nullptr, [] { return ""; });
    std::vector<PointZM> ours, theirs;
    QueryInterface<IPointCollection>(shape)->AppendPoints(ours);
    QueryInterface<IPointCollection>(expected)->AppendPoints(theirs);
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].X, theirs[i].X) << i;
        EXPECT_EQ(ours[i].Y, theirs[i].Y) << i;
    }
    EXPECT_EQ(QueryInterface<IShapeParts>(shape)->RingStarts(),
              QueryInterface<IShapeParts>(expected)->RingStarts());
}

INSTANTIATE_TEST_SUITE_P(GdalCurvedShape, Curves, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tarnwick::gdal
