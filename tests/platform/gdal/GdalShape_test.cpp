/*
 * Checks how ShapeFromOgr turns a GDAL geometry, the layer's type and the layer's spatial
 * reference into a map shape. WKT text is parsed with FromWkt, converted, and read back through
 * interfaces queried from the shape. One parameterised suite covers geometries that convert,
 * another those that must raise an error naming the feature. Single tests cover the vertices of
 * curves, Z and M, missing geometries and the reference given to the shape.
 */
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/gdal/GdalShape.h"
#include "platform/geometry/SpatialReference.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <ogr_geometry.h>

namespace tarnwick::gdal {
namespace {

// GDAL allocates the geometry and the returned pointer owns it. A failed parse is reported without
// stopping the test, and the pointer may then be null, which ShapeFromOgr takes as a missing
// geometry.
std::unique_ptr<OGRGeometry> FromWkt(const char* wkt) {
    OGRGeometry* geometry = nullptr;
    EXPECT_EQ(OGRGeometryFactory::createFromWkt(wkt, nullptr, &geometry), OGRERR_NONE) << wkt;
    return std::unique_ptr<OGRGeometry>(geometry);
}

// Passed to ShapeFromOgr as a function rather than a string; the error test calls it again to look
// for the same text in the message.
std::string Feature() {
    return "feature 7 of layer 'l' of 'x.gpkg'";
}

struct ShapeCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold just
    // letters, digits and underscores.
    const char* name;
    const char* wkt;
    int32_t layerType;
    int32_t geometryType;
    int32_t pointCount; // kPointHasNone for a point, kAnyCount where GDAL chooses
    double measure;     // length of lines, area of polygons, NaN when not checked
};

// Both markers are negative so that they can't equal a real vertex count; 0 is taken by empty
// shapes.
constexpr int32_t kPointHasNone = -1;
constexpr int32_t kAnyCount = -2;

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeFromOgrCase : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeFromOgrCase, ReadsTheGeometryAsTheMapsShape) {
    const ShapeCase& c = GetParam();
    // The OGR geometry is destroyed at the end of this statement, so the shape has to hold its own
    // coordinates for the checks below.
    auto shape = ShapeFromOgr(FromWkt(c.wkt).get(), c.layerType, nullptr, Feature);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->GeometryType(), c.geometryType);
    auto points = QueryInterface<IPointCollection>(shape);
    // Tests both directions: a point must not offer a point collection, and the other kinds must,
    // even when the count is left to GDAL.
    EXPECT_EQ(points == nullptr, c.pointCount == kPointHasNone);
    if (points && c.pointCount != kAnyCount) {
        EXPECT_EQ(points->PointCount(), c.pointCount);
    }
    // NaN equals nothing, itself included, so a plain comparison with kUnchecked would never
    // match.
    if (std::isnan(c.measure)) {
        return;
    }
    // Curves, linearised for their vertices, are measured as the curves they are.
    const double tolerance = 1e-9;
    // The interface the shape offers picks the measure. Without IArea it is taken to be a curve,
    // so point and multipoint cases must keep kUnchecked.
    if (auto area = QueryInterface<IArea>(shape)) {
        EXPECT_NEAR(area->Area(), c.measure, tolerance);
    } else {
        EXPECT_NEAR(QueryInterface<ICurve>(shape)->Length(), c.measure, tolerance);
    }
}

constexpr double kUnchecked = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = std::numbers::pi;

// Closing vertices count: the holed multipolygon has 5 + 5 + 4 = 14 of them and an area of 16 - 1
// + 0.5 = 15.5. The two line paths measure 5 and 2 + 2, hence 9; a segment bridging (3,4) and
// (10,0) would add sqrt(65). The circle has radius 1 and so area pi, and the compound curve is a
// straight 2 plus a half circle of length pi. Where layer and geometry differ in type, the layer's
// type is expected.
INSTANTIATE_TEST_SUITE_P(
    GdalShape, ShapeFromOgrCase,
    ::testing::Values(
        ShapeCase{"Point", "POINT (1 2)", geometry_type::kPoint, geometry_type::kPoint,
                  kPointHasNone, kUnchecked},
        ShapeCase{"PointInAMultipointLayer", "POINT (1 2)", geometry_type::kMultipoint,
                  geometry_type::kMultipoint, 1, kUnchecked},
        ShapeCase{"Multipoint", "MULTIPOINT ((1 2),(3 4),(5 6))", geometry_type::kMultipoint,
                  geometry_type::kMultipoint, 3, kUnchecked},
        // Separate paths: joined, they would gain a segment of length sqrt(2).
        ShapeCase{"MultiLineStringKeepsItsPaths", "MULTILINESTRING ((0 0,3 4),(10 0,10 2,12 2))",
                  geometry_type::kPolyline, geometry_type::kPolyline, 5, 9.0},
        ShapeCase{"PolygonInAMultipolygonLayer", "POLYGON ((0 0,4 0,4 4,0 4,0 0))",
                  geometry_type::kPolygon, geometry_type::kPolygon, 5, 16.0},
        ShapeCase{"MultiPolygonWithAHole",
                  "MULTIPOLYGON (((0 0,4 0,4 4,0 4,0 0),(1 1,1 2,2 2,2 1,1 1)),"
                  "((10 10,11 10,11 11,10 10)))",
                  geometry_type::kPolygon, geometry_type::kPolygon, 14, 15.5},
        ShapeCase{"CurvePolygonLinearised", "CURVEPOLYGON (CIRCULARSTRING (0 0,1 1,2 0,1 -1,0 0))",
                  geometry_type::kPolygon, geometry_type::kPolygon, kAnyCount, kPi},
        ShapeCase{"CompoundCurveLinearised",
                  "COMPOUNDCURVE ((-1 0,1 0),CIRCULARSTRING (1 0,2 1,3 0))",
                  geometry_type::kPolyline, geometry_type::kPolyline, kAnyCount, 2 + kPi},
        ShapeCase{"MultiSurfaceLinearised",
                  "MULTISURFACE (CURVEPOLYGON (CIRCULARSTRING (0 0,1 1,2 0,1 -1,0 0)),"
                  "((5 5,6 5,6 6,5 5)))",
                  geometry_type::kPolygon, geometry_type::kPolygon, kAnyCount, kPi + 0.5},
        ShapeCase{"EmptyPolygon", "POLYGON EMPTY", geometry_type::kPolygon, geometry_type::kPolygon,
                  0, 0.0},
        ShapeCase{"EmptyPointTakesTheLayersKind", "POINT EMPTY", geometry_type::kMultipoint,
                  geometry_type::kMultipoint, 0, kUnchecked}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(GdalShape, LinearisesCurvesIntoManyVertices) {
    auto shape = ShapeFromOgr(FromWkt("CIRCULARSTRING (0 0,1 1,2 0)").get(),
                              geometry_type::kPolyline, nullptr, Feature);
    // Three points define the arc, so more than 10 vertices means it was really broken up.
    EXPECT_GT(QueryInterface<IPointCollection>(shape)->PointCount(), 10);
    // Summed along chords the half circle would come out short, by about 0.0006 with 45 chords, so
    // this tolerance needs the length of the arc itself.
    EXPECT_NEAR(QueryInterface<ICurve>(shape)->Length(), kPi, 1e-12);
}

TEST(GdalShape, CarriesZAndMAsTheDataDoes) {
    auto zm = ShapeFromOgr(FromWkt("LINESTRING ZM (0 0 1 2,3 4 5 6)").get(),
                           geometry_type::kPolyline, nullptr, Feature);
    EXPECT_TRUE(zm->ZAware());
    EXPECT_TRUE(zm->MAware());
    const PointZM last = QueryInterface<IPointCollection>(zm)->Point(1);
    EXPECT_EQ(last.X, 3);
    EXPECT_EQ(last.Y, 4);
    EXPECT_EQ(last.Z, 5);
    EXPECT_EQ(last.M, 6);

    // The third number of POINT M is a measure: 9 has to arrive as M and leave Z as NaN.
    auto m =
        ShapeFromOgr(FromWkt("POINT M (1 2 9)").get(), geometry_type::kPoint, nullptr, Feature);
    EXPECT_FALSE(m->ZAware());
    EXPECT_TRUE(m->MAware());
    EXPECT_TRUE(std::isnan(QueryInterface<IPoint>(m)->Z()));
    EXPECT_EQ(QueryInterface<IPoint>(m)->M(), 9);

    // Absent ordinates read as NaN and not as 0, which would pass for a real height or measure.
    auto flat = ShapeFromOgr(FromWkt("POLYGON ((0 0,1 0,1 1,0 0))").get(), geometry_type::kPolygon,
                             nullptr, Feature);
    const PointZM first = QueryInterface<IPointCollection>(flat)->Point(0);
    EXPECT_TRUE(std::isnan(first.Z));
    EXPECT_TRUE(std::isnan(first.M));
}

TEST(GdalShape, GivesAMissingGeometryAnEmptyShapeOfTheLayersKind) {
    auto reference = geometry::SpatialReference::FromDefinition("EPSG:4326");
    for (int32_t kind : {geometry_type::kPoint, geometry_type::kMultipoint,
                         geometry_type::kPolyline, geometry_type::kPolygon}) {
        // A null geometry has no type of its own, so the layer's kind decides which empty shape
        // comes back.
        auto shape = ShapeFromOgr(nullptr, kind, reference, Feature);
        EXPECT_EQ(shape->GeometryType(), kind);
        EXPECT_TRUE(shape->IsEmpty());
        EXPECT_EQ(shape->SpatialReference(), reference);
    }
}

TEST(GdalShape, GivesEveryShapeTheLayersReference) {
    auto reference = geometry::SpatialReference::FromDefinition("EPSG:32633");
    // FromWkt gives the geometry no spatial reference, so the one found on the shape has to come
    // from the argument.
    auto shape =
        ShapeFromOgr(FromWkt("POINT (1 2)").get(), geometry_type::kPoint, reference, Feature);
    EXPECT_EQ(shape->SpatialReference(), reference);
}

struct NoShapeCase {
    const char* name;
    const char* wkt; // none: a missing geometry
    int32_t layerType;
};

void PrintTo(const NoShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class NoShapeFromOgr : public ::testing::TestWithParam<NoShapeCase> {};

TEST_P(NoShapeFromOgr, RaisesMapDataErrorNamingTheFeature) {
    const NoShapeCase& c = GetParam();
    auto geometry = c.wkt != nullptr ? FromWkt(c.wkt) : nullptr;
    // Caught by hand because both the number and the description need checking. An exception of
    // another type escapes, and googletest fails the test.
    try {
        ShapeFromOgr(geometry.get(), c.layerType, nullptr, Feature);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kMapDataError);
        EXPECT_NE(e.Description().find(Feature()), std::string::npos) << e.Description();
    }
}

// The collection is refused although its single point would convert alone. A null geometry is an
// error here because the layer type is kNull; with a point, line or polygon type it gives an empty
// shape.
INSTANTIATE_TEST_SUITE_P(
    GdalShape, NoShapeFromOgr,
    ::testing::Values(NoShapeCase{"Collection", "GEOMETRYCOLLECTION (POINT (1 2))",
                                  geometry_type::kBag},
                      NoShapeCase{"Tin", "TIN (((0 0,1 0,0 1,0 0)))", geometry_type::kMultiPatch},
                      NoShapeCase{"MissingInATable", nullptr, geometry_type::kNull}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tarnwick::gdal
