/*
 * Checks ShapeFromWkt from both sides: texts it must read and texts it must refuse. An accepted
 * text becomes a shape, which Describe flattens into one line that is compared with the expected
 * line, so type, Z and M awareness, emptiness and the coordinates are checked at once. A refused
 * text must raise an Error whose number and full description, position included, match the case.
 * Both halves are driven by tables, so a new rule of the reader usually needs just a new row.
 */
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/geometry/Shapes.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>

namespace tarnwick::geometry {
namespace {

// NaN gets a fixed spelling because a stream may print it with a sign or in another form,
// depending on the library. Other values use the stream's default six significant digits, so
// -1.5e3 gives "-1500" and +.25 gives "0.25".
std::string Number(double v) {
    if (std::isnan(v)) {
        return "nan";
    }
    std::ostringstream s;
    s << v;
    return s.str();
}

// The shape as "type z m | x y z m; ..." with NaN written out, so a failure shows all of it.
std::string Describe(const std::shared_ptr<IGeometry>& shape) {
    // The header for POINT Z (1 2 3) is built as "1" + " Z" + "-" + "" + " |", which gives "1 Z-
    // |". The dash keeps the place of a missing Z or M, so "Z-" and "-M" cannot be confused.
    std::string text = std::to_string(shape->GeometryType()) + (shape->ZAware() ? " Z" : " -") +
                       (shape->MAware() ? "M" : "-") + (shape->IsEmpty() ? " empty" : "") + " |";
    auto add = [&](const PointZM& p) {
        text += ' ';
        text += Number(p.X) + " " + Number(p.Y) + " " + Number(p.Z) + " " + Number(p.M) + ";";
    };
    // A point is written even when it is empty, so POINT EMPTY shows four NaN values after the
    // bar, while an empty collection shows nothing there.
    if (auto point = QueryInterface<IPoint>(shape)) {
        add({point->X(), point->Y(), point->Z(), point->M()});
    } else if (auto collection = QueryInterface<IPointCollection>(shape)) {
        // The points run on without a mark between parts or rings. Expected texts therefore show
        // the order and closure of rings, but not where one part ends and the next begins.
        for (int32_t i = 0; i < collection->PointCount(); ++i) {
            add(collection->Point(i));
        }
    }
    return text;
}

// The name becomes part of the test's name, so it must be unique in the table and hold nothing but
// letters, digits and underscores.
struct WktCase {
    std::string name;
    std::string wkt;
    std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of WktCase; otherwise a failure prints the raw bytes of the struct.
void PrintTo(const WktCase& c, std::ostream* os) {
    *os << c.name << ": " << c.wkt;
}

class ReadsWkt : public ::testing::TestWithParam<WktCase> {};

TEST_P(ReadsWkt, IntoTheShapeItDescribes) {
    EXPECT_EQ(Describe(ShapeFromWkt(GetParam().wkt, nullptr)), GetParam().expected);
}

// Rows worth knowing before a change: without a Z or M tag the count of numbers decides, so three
// mean Z and four mean ZM. EMPTY members add no points, and an open ring gains a copy of its first
// point, so three corners come back as four points.
INSTANTIATE_TEST_SUITE_P(
    WktTexts, ReadsWkt,
    ::testing::Values(
        WktCase{"Point", "POINT (1 2)", "1 -- | 1 2 nan nan;"},
        WktCase{"PointZ", "POINT Z (1 2 3)", "1 Z- | 1 2 3 nan;"},
        WktCase{"PointM", "POINT M (1 2 4)", "1 -M | 1 2 nan 4;"},
        WktCase{"PointZM", "POINT ZM (1 2 3 4)", "1 ZM | 1 2 3 4;"},
        WktCase{"PointThreeNumbersIsZ", "POINT (1 2 3)", "1 Z- | 1 2 3 nan;"},
        WktCase{"PointFourNumbersIsZM", "POINT (1 2 3 4)", "1 ZM | 1 2 3 4;"},
        WktCase{"GluedAndLowerCase", "pointzm(1 2 3 4)", "1 ZM | 1 2 3 4;"},
        WktCase{"Numbers", "POINT (-1.5e3 +.25)", "1 -- | -1500 0.25 nan nan;"},
        WktCase{"PointEmpty", "POINT EMPTY", "1 -- empty | nan nan nan nan;"},
        WktCase{"PointZEmpty", "POINT Z EMPTY", "1 Z- empty | nan nan nan nan;"},
        WktCase{"Multipoint", "MULTIPOINT ((1 2), (3 4))", "2 -- | 1 2 nan nan; 3 4 nan nan;"},
        WktCase{"MultipointBare", "MULTIPOINT (1 2, 3 4)", "2 -- | 1 2 nan nan; 3 4 nan nan;"},
        WktCase{"MultipointZWithEmptyMember", "MULTIPOINT Z ((1 2 3), EMPTY, (4 5 6))",
                "2 Z- | 1 2 3 nan; 4 5 6 nan;"},
        WktCase{"MultipointEmpty", "MULTIPOINT EMPTY", "2 -- empty |"},
        WktCase{"Linestring", "LINESTRING (0 0, 1 1)", "3 -- | 0 0 nan nan; 1 1 nan nan;"},
        WktCase{"LinestringM", "LINESTRING M (0 0 7, 1 1 8)", "3 -M | 0 0 nan 7; 1 1 nan 8;"},
        WktCase{"Multilinestring", "MULTILINESTRING ((0 0, 1 1), EMPTY, (5 5, 6 6))",
                "3 -- | 0 0 nan nan; 1 1 nan nan; 5 5 nan nan; 6 6 nan nan;"},
        WktCase{"MultilinestringEmpty", "MULTILINESTRING EMPTY", "3 -- empty |"},
        WktCase{"PolygonOpenRingIsClosed", "POLYGON ((0 0, 1 0, 1 1))",
                "4 -- | 0 0 nan nan; 1 0 nan nan; 1 1 nan nan; 0 0 nan nan;"},
        WktCase{"PolygonZMWithHole",
                "POLYGON ZM ((0 0 1 2, 9 0 1 2, 9 9 1 2, 0 0 1 2), (1 1 3 4, 2 1 3 4, 2 2 3 4, "
                "1 1 3 4))",
                "4 ZM | 0 0 1 2; 9 0 1 2; 9 9 1 2; 0 0 1 2; 1 1 3 4; 2 1 3 4; 2 2 3 4; 1 1 3 4;"},
        WktCase{"PolygonEmpty", "POLYGON EMPTY", "4 -- empty |"},
        WktCase{"Multipolygon",
                "MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), EMPTY, ((5 5, 6 5, 6 6, 5 5)))",
                "4 -- | 0 0 nan nan; 1 0 nan nan; 1 1 nan nan; 0 0 nan nan; "
                "5 5 nan nan; 6 5 nan nan; 6 6 nan nan; 5 5 nan nan;"},
        WktCase{"MultipolygonZMEmpty", "MULTIPOLYGON ZM EMPTY", "4 ZM empty |"},
        WktCase{"SpacesEverywhere", "  LINESTRING\n( 0  0 ,\t1 1 )  ",
                "3 -- | 0 0 nan nan; 1 1 nan nan;"}),
    [](const auto& test) { return test.param.name; });

// Here says is the end of the message, from "at character" on; the test itself puts the fixed
// beginning and the quoted text before it.
struct BadWktCase {
    std::string name;
    std::string wkt;
    std::string says;
};

void PrintTo(const BadWktCase& c, std::ostream* os) {
    *os << c.name << ": " << c.wkt;
}

class RefusesWkt : public ::testing::TestWithParam<BadWktCase> {};

TEST_P(RefusesWkt, WithTheTextAndWhereItGoesWrong) {
    try {
        ShapeFromWkt(GetParam().wkt, nullptr);
        // Reached only when no error was raised. FAIL records the failure and returns from the
        // test.
        FAIL() << "accepted";
    } catch (const Error& e) {
        // The whole description is compared, so a change of wording in the reader must be matched
        // in the table.
        EXPECT_EQ(e.Number(), errors::kMapDataError);
        EXPECT_EQ(e.Description(), "Invalid WKT '" + GetParam().wkt + "' " + GetParam().says);
    }
}

// Positions count from 1. In "LINESTRING (1 2, 3 4 5)" the second coordinate starts at character
// 18, and a wrong count of numbers is reported there, not at the surplus number. A text that ends
// too early is reported one past its end: "POINT (1 2" has 10 characters, so the error is at 11.
INSTANTIATE_TEST_SUITE_P(
    BadWktTexts, RefusesWkt,
    ::testing::Values(
        BadWktCase{"Nothing", "", "at character 1: expected a geometry type"},
        BadWktCase{"UnknownType", "CIRCLE (1 2)",
                   "at character 1: 'CIRCLE' is not a geometry type that can be read"},
        BadWktCase{"Collection", "GEOMETRYCOLLECTION (POINT (1 2))",
                   "at character 1: 'GEOMETRYCOLLECTION' is not a geometry type that can be read"},
        BadWktCase{"OneNumber", "POINT (1)", "at character 9: expected a number"},
        BadWktCase{"Unclosed", "POINT (1 2", "at character 11: expected ')'"},
        BadWktCase{"UnclosedRing", "POLYGON ((0 0, 1 0, 1 1)", "at character 25: expected ')'"},
        BadWktCase{"MixedWidths", "LINESTRING (1 2, 3 4 5)",
                   "at character 18: expected 2 numbers in this coordinate, found 3"},
        BadWktCase{"DeclaredZButXY", "POINT Z (1 2)",
                   "at character 10: expected 3 numbers in this coordinate, found 2"},
        BadWktCase{"BadDimension", "POINT Q (1 2)",
                   "at character 7: expected Z, M, ZM, EMPTY or '('"},
        BadWktCase{"TrailingText", "POINT (1 2) x",
                   "at character 13: unexpected text after the geometry"},
        BadWktCase{"NoBody", "LINESTRING", "at character 11: expected '('"}),
    [](const auto& test) { return test.param.name; });

} // namespace
} // namespace tarnwick::geometry
