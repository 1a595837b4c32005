// Shapes made from QGIS geometries: kinds, vertices with Z and M, rings, parts, curves, empty
// and unsupported geometries.

#include "QgisTestData.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/IFeatureCursor.h"
#include "platform/IGeometry.h"
#include "platform/qgis/QgisFeatureClass.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace tarnwick::qgis {
namespace {

// One row of the table below: a geometry put into a memory layer of layerType, and the kind and
// vertices its shape must have. An empty wkt stands for a feature without geometry.
struct ShapeCase {
    const char* name;
    const char* layerType; // memory layer geometry type
    const char* wkt;
    int32_t geometryType;
    const char* vertices; // "x y z m" per vertex, ";" between
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures.
// Without it the raw bytes of the struct, pointers included, would be printed.
void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.name;
}

std::string Vertices(IGeometry& shape) {
    std::ostringstream text;
    auto write = [&](const PointZM& p) { text << p.X << " " << p.Y << " " << p.Z << " " << p.M; };
    // A single point is written from its own coordinates. Other shapes must be point collections:
    // the cast to a reference below throws std::bad_cast if one is not.
    if (auto point = dynamic_cast<IPoint*>(&shape)) {
        write({point->X(), point->Y(), point->Z(), point->M()});
        return text.str();
    }
    auto& collection = dynamic_cast<IPointCollection&>(shape);
    for (int32_t i = 0; i < collection.PointCount(); ++i) {
        text << (i == 0 ? "" : ";");
        // A Z or M the geometry lacks is NaN and prints as "nan", so a plain point at 1, 2 reads
        // "1 2 nan nan".
        write(collection.Point(i));
    }
    return text.str();
}

// Sends one geometry through a memory layer and the feature class and returns its shape. Layer and
// class are gone when it returns, so the shape has to stand on its own. An error on the way passes
// to the caller, which the collection test needs.
std::shared_ptr<IGeometry> OnlyShape(const std::string& layerType, const std::string& wkt) {
    auto layer = testing::MemoryLayer(layerType + "?crs=EPSG:4326", "shapes", {{wkt}});
    QgisFeatureClass featureClass(*layer);
    return featureClass.Search(nullptr, false)->NextFeature()->Shape();
}

class QgisShapeKinds : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(QgisShapeKinds, VerticesInStoredOrderWithZAndM) {
    const ShapeCase& c = GetParam();
    auto shape = OnlyShape(c.layerType, c.wkt);
    EXPECT_EQ(shape->GeometryType(), c.geometryType);
    EXPECT_EQ(Vertices(*shape), c.vertices);
}

// Parts and rings follow one another without a mark between them, and closing vertices are kept:
// the polygon with a hole gives 5 + 4 = 9 vertices. A single point in a multipoint layer takes the
// layer's kind, 2. Without geometry a polygon has no vertices, while a point still has one, all
// NaN.
INSTANTIATE_TEST_SUITE_P(
    Kinds, QgisShapeKinds,
    ::testing::Values(
        ShapeCase{"PointZM", "PointZM", "PointZM (1 2 3 4)", 1, "1 2 3 4"},
        ShapeCase{"PointInMultipointLayer", "MultiPoint", "Point (1 2)", 2, "1 2 nan nan"},
        ShapeCase{"MultipointZ", "MultiPointZ", "MultiPointZ ((1 2 3),(4 5 6))", 2,
                  "1 2 3 nan;4 5 6 nan"},
        ShapeCase{"LineM", "LineStringM", "LineStringM (0 0 1, 1 1 2)", 3, "0 0 nan 1;1 1 nan 2"},
        ShapeCase{"MultiLine", "MultiLineString", "MultiLineString ((0 0, 1 0),(2 2, 3 3))", 3,
                  "0 0 nan nan;1 0 nan nan;2 2 nan nan;3 3 nan nan"},
        ShapeCase{"PolygonWithHole", "Polygon",
                  "Polygon ((0 0, 4 0, 4 4, 0 4, 0 0),(1 1, 2 1, 2 2, 1 1))", 4,
                  "0 0 nan nan;4 0 nan nan;4 4 nan nan;0 4 nan nan;0 0 nan nan;"
                  "1 1 nan nan;2 1 nan nan;2 2 nan nan;1 1 nan nan"},
        ShapeCase{"MultiPolygonZ", "MultiPolygonZ",
                  "MultiPolygonZ (((0 0 1, 1 0 1, 1 1 1, 0 0 1)),((5 5 2, 6 5 2, 6 6 2, 5 5 2)))",
                  4,
                  "0 0 1 nan;1 0 1 nan;1 1 1 nan;0 0 1 nan;5 5 2 nan;6 5 2 nan;6 6 2 nan;"
                  "5 5 2 nan"},
        ShapeCase{"EmptyPolygon", "Polygon", "", 4, ""},
        ShapeCase{"EmptyPoint", "Point", "", 1, "nan nan nan nan"}));

TEST(QgisShape, MeasuresOfPartsAndHolesAndSegmentizedCurves) {
    auto polygon =
        OnlyShape("MultiPolygon", "MultiPolygon (((0 0, 4 0, 4 4, 0 4, 0 0),"
                                  "(1 1, 2 1, 2 2, 1 1)),((10 0, 11 0, 11 1, 10 1, 10 0)))");
    // The square of 16 loses its triangular hole of 0.5 and gains the second part of 1, which
    // makes 16.5.
    EXPECT_DOUBLE_EQ(dynamic_cast<IArea&>(*polygon).Area(), 16 - 0.5 + 1);
    // The hole's boundary adds to the length: 16 for the outer ring, 1 + 1 + sqrt(2) for the hole
    // and 4 for the second part.
    EXPECT_DOUBLE_EQ(dynamic_cast<ICurve&>(*polygon).Length(), 16 + 2 + std::sqrt(2.0) + 4);

    // Half a circle of radius 1 around (1, 0), given by three points.
    auto arc = OnlyShape("CompoundCurve", "CircularString (0 0, 1 1, 2 0)");
    EXPECT_EQ(arc->GeometryType(), geometry_type::kPolyline);
    auto& vertices = dynamic_cast<IPointCollection&>(*arc);
    // More than ten vertices show that the arc was cut into short straight pieces; joining the
    // three given points would lose its form.
    ASSERT_GT(vertices.PointCount(), 10);
    EXPECT_EQ(vertices.Point(0).X, 0);
    EXPECT_EQ(vertices.Point(vertices.PointCount() - 1).X, 2);
    // Half the circumference is pi. The pieces are chords and so slightly shorter than the arc,
    // hence the tolerance.
    EXPECT_NEAR(dynamic_cast<ICurve&>(*arc).Length(), M_PI, 1e-3);
}

TEST(QgisShape, CollectionsHaveNoShapeAndTheErrorNamesTheFeature) {
    try {
        OnlyShape("GeometryCollection", "GeometryCollection (Point (1 2), LineString (0 0, 1 1))");
        ADD_FAILURE() << "no error for a collection";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kMapDataError);
        // The layer name comes from OnlyShape, and its only feature has the id 1.
        EXPECT_NE(e.Description().find("feature 1 of layer 'shapes'"), std::string::npos)
            << e.Description();
    }
}

} // namespace
} // namespace tarnwick::qgis
