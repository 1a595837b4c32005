/*
 * Compares EllipsoidalMeasures with figures from GeodesicWithPyproj and checks which spatial
 * references it refuses. Each geodesic case gives one WKT text to both sides: the pyproj helper
 * takes the text as it is, while BufferOf parses it into the VertexBuffer that the measures read.
 * The reading functions share one cursor, passed by reference, and expect well-formed WKT. Single
 * tests cover a projected point, the ellipsoid of a datum and references that can't be measured.
 */
#include "IndependentFigures.h"
#include "platform/Error.h"
#include "platform/geometry/EllipsoidalMeasures.h"
#include "platform/geometry/Shapes.h"
#include "platform/geometry/SpatialReference.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace tarnwick::geometry {
namespace {

using testing::GeodesicWithPyproj;

// A WKT text's nested lists of coordinates: each ring or path a list of points.
using Rings = std::vector<std::vector<PointZM>>;

// At the end of the text it stops, and s[i] then reads as a null character, which ends the loops
// that look for an opening bracket.
void SkipBlanks(const std::string& s, size_t& i) {
    while (i < s.size() && s[i] == ' ') {
        ++i;
    }
}

// Expects i on the opening bracket and leaves it just past the closing one. An empty pair of
// brackets gives no points.
std::vector<PointZM> ReadPoints(const std::string& s, size_t& i) {
    std::vector<PointZM> points;
    ++i; // '('
    while (s[i] != ')') {
        size_t used = 0;
        const double x = std::stod(s.substr(i), &used);
        i += used;
        // stod skips leading blanks and counts them in used, which keeps the cursor exact. From
        // "10 50," the first call uses 2 characters and the second 3, leaving i on the comma.
        const double y = std::stod(s.substr(i), &used);
        i += used;
        points.push_back(PointZM{x, y, 0, 0});
        SkipBlanks(s, i);
        if (s[i] == ',') {
            ++i;
        }
    }
    ++i;
    return points;
}

// Reads a bracketed list of point lists: the rings of a polygon, the paths of a multilinestring or
// one part of a multipolygon. The cursor moves from the outer opening bracket to just past its
// closing one.
Rings ReadRings(const std::string& s, size_t& i) {
    Rings rings;
    ++i;
    for (SkipBlanks(s, i); s[i] == '('; SkipBlanks(s, i)) {
        rings.push_back(ReadPoints(s, i));
        SkipBlanks(s, i);
        if (s[i] == ',') {
            ++i;
        }
    }
    ++i;
    return rings;
}

// The rings of a WKT polygon or multipolygon, or the paths of a line, as the shapes hold them.
VertexBuffer BufferOf(const std::string& wkt) {
    std::vector<Rings> parts;
    size_t i = wkt.find('(');
    // The depth of brackets picks the reader: three levels here, one for LINESTRING, two for the
    // rest. rfind from position 0 matches at the start alone, so MULTILINESTRING isn't taken for
    // LINESTRING and reaches the last branch, its paths becoming the rings of a single part.
    if (wkt.rfind("MULTIPOLYGON", 0) == 0) {
        ++i;
        for (SkipBlanks(wkt, i); wkt[i] == '('; SkipBlanks(wkt, i)) {
            parts.push_back(ReadRings(wkt, i));
            SkipBlanks(wkt, i);
            if (wkt[i] == ',') {
                ++i;
            }
        }
    } else if (wkt.rfind("LINESTRING", 0) == 0) {
        parts.push_back(Rings{ReadPoints(wkt, i)});
    } else {
        parts.push_back(ReadRings(wkt, i));
    }
    // Each start is noted before its items are added, so it is the index of the first of them. The
    // Multipolygon case, with rings of 5 and 4 points in one part and 4 in the next, gives
    // partStarts {0, 2}, ringStarts {0, 5, 9} and 13 points.
    VertexBuffer buffer;
    for (const auto& rings : parts) {
        buffer.partStarts.push_back(static_cast<int32_t>(buffer.ringStarts.size()));
        for (const auto& ring : rings) {
            buffer.ringStarts.push_back(static_cast<int32_t>(buffer.points.size()));
            buffer.points.insert(buffer.points.end(), ring.begin(), ring.end());
        }
    }
    return buffer;
}

struct GeodesicCase {
    std::string name;
    std::string reference;
    std::string wkt;
};

void PrintTo(const GeodesicCase& c, std::ostream* os) {
    *os << c.name << " in " << c.reference;
}

class EllipsoidalMeasuresAgreeWithPyproj : public ::testing::TestWithParam<GeodesicCase> {};

TEST_P(EllipsoidalMeasuresAgreeWithPyproj, ForAreaAndLength) {
    const GeodesicCase& c = GetParam();
    const EllipsoidalMeasures measures(SpatialReference::FromDefinition(c.reference));
    const VertexBuffer buffer = BufferOf(c.wkt);
    const auto expected = GeodesicWithPyproj(c.reference, c.wkt);
    const double length = measures.TotalLength(buffer);
    // The tolerance is relative: a length of 1,000,000 may differ by 0.001. A negative expected
    // value would make it negative and fail the check.
    EXPECT_NEAR(length, expected.length, 1e-9 * expected.length);
    // Matches MULTIPOLYGON as well; lines are compared by length alone.
    if (c.wkt.find("POLYGON") != std::string::npos) {
        const double area = measures.PolygonArea(buffer);
        EXPECT_NEAR(area, expected.area, 1e-9 * expected.area);
    }
}

// Some cases break plain arithmetic on degrees. From 179 to -179 the step must be 2 degrees, not
// 358, and from 179.5 to -175 it must be 5.5. The ring around the pole stays at latitude 80
// throughout, so drawn flat in longitude and latitude it would enclose no area. The projected
// cases need their vertices turned back into longitude and latitude first.
INSTANTIATE_TEST_SUITE_P(
    Shapes, EllipsoidalMeasuresAgreeWithPyproj,
    ::testing::Values(
        GeodesicCase{"PolygonWithHoles", "EPSG:4326",
                     "POLYGON ((10 50, 12 50, 12 52, 10 52, 10 50), (10.5 50.5, 11 50.5, 11 51, "
                     "10.5 51, 10.5 50.5), (11.2 51.2, 11.8 51.2, 11.5 51.8, 11.2 51.2))"},
        GeodesicCase{"Multipolygon", "EPSG:4326",
                     "MULTIPOLYGON (((-3 55, -2 55, -2 56, -3 56, -3 55), (-2.8 55.2, -2.5 55.2, "
                     "-2.5 55.5, -2.8 55.2)), ((20 -34, 21 -34, 20.5 -33, 20 -34)))"},
        GeodesicCase{"CrossingTheAntimeridian", "EPSG:4326",
                     "POLYGON ((179 -17, -179 -17, -179 -15, 179 -15, 179 -17))"},
        GeodesicCase{"AroundTheNorthPole", "EPSG:4326",
                     "POLYGON ((0 80, 90 80, 180 80, -90 80, 0 80))"},
        GeodesicCase{"WebMercatorPolygonWithHole", "EPSG:3857",
                     "POLYGON ((1113194.9 6446275.8, 1335833.9 6446275.8, 1335833.9 6800125.5, "
                     "1113194.9 6800125.5, 1113194.9 6446275.8), (1150000 6500000, 1200000 "
                     "6500000, 1200000 6600000, 1150000 6500000))"},
        GeodesicCase{"UtmMultipolygon", "EPSG:32632",
                     "MULTIPOLYGON (((500000 5500000, 520000 5500000, 520000 5530000, 500000 "
                     "5500000)), ((600000 5600000, 610000 5600000, 610000 5610000, 600000 "
                     "5610000, 600000 5600000), (602000 5602000, 604000 5602000, 604000 5604000, "
                     "602000 5604000, 602000 5602000)))"},
        GeodesicCase{"LinesInLambertEqualArea", "EPSG:3035",
                     "MULTILINESTRING ((4321000 3210000, 4400000 3300000, 4500000 3290000), "
                     "(3000000 2000000, 3100000 2100000))"},
        GeodesicCase{"LineAcrossTheAntimeridian", "EPSG:4326",
                     "LINESTRING (170 10, 179.5 11, -175 12)"}),
    [](const ::testing::TestParamInfo<GeodesicCase>& c) { return c.param.name; });

TEST(EllipsoidalMeasures, GivesLongitudeAndLatitudeOfAProjectedPoint) {
    const EllipsoidalMeasures measures(SpatialReference::FromDefinition("EPSG:32632"));
    const auto expected = GeodesicWithPyproj("EPSG:32632", "POINT (500000 5500000)");
    // X carries the longitude and Y the latitude. An easting of 500000 lies on the central
    // meridian of UTM zone 32, so the longitude is 9 degrees east.
    const PointZM lonLat = measures.LonLat(PointZM{500000, 5500000, 0, 0});
    EXPECT_NEAR(lonLat.X, expected.lon, 1e-9);
    EXPECT_NEAR(lonLat.Y, expected.lat, 1e-9);
}

TEST(EllipsoidalMeasures, TakesTheEllipsoidOfTheReferencesDatum) {
    const EllipsoidalMeasures osgb(SpatialReference::FromDefinition("EPSG:27700"));
    EXPECT_DOUBLE_EQ(osgb.SemiMajorAxis(), 6377563.396); // Airy 1830
    // Compared as the inverse, about 299.32, where 1e-6 is a tight tolerance; the flattening
    // itself is only about 0.0033.
    EXPECT_NEAR(1 / osgb.Flattening(), 299.3249646, 1e-6);
}

TEST(EllipsoidalMeasures, RefusesReferencesWithoutAHorizontalDatum) {
    // EPSG:5714 is a height above mean sea level, a vertical system with no horizontal datum to
    // take an ellipsoid from.
    for (const char* reference : {"", "EPSG:5714"}) {
        try {
            EllipsoidalMeasures measures(SpatialReference::FromDefinition(reference));
            // Unlike FAIL, this doesn't leave the test, so the next reference is still tried.
            ADD_FAILURE() << reference << " was accepted";
        } catch (const Error& error) {
            EXPECT_NE(error.Description().find("horizontal spatial reference"), std::string::npos)
                << error.Description();
        }
    }
}

// PROJ makes an operation back to longitude and latitude for a projection it has no inverse
// for, and fails every vertex: refused when the measures are made, not at every feature.
TEST(EllipsoidalMeasures, RefusesProjectionsWithoutAnInverse) {
    for (const char* reference : {"+proj=bacon +datum=WGS84", "+proj=nicol +ellps=GRS80"}) {
        try {
            EllipsoidalMeasures measures(SpatialReference::FromDefinition(reference));
            ADD_FAILURE() << reference << " was accepted";
        } catch (const Error& error) {
            EXPECT_NE(error.Description().find("has no inverse"), std::string::npos)
                << error.Description();
        }
    }
    // The orthographic projection has an inverse, though only for points inside the visible disc,
    // so the refusal must not reach it.
    EXPECT_NO_THROW(EllipsoidalMeasures(
        SpatialReference::FromDefinition("+proj=ortho +lat_0=80 +datum=WGS84")));
}

} // namespace
} // namespace tarnwick::geometry
