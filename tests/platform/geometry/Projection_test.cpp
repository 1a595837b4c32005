/*
 * Shapes are moved from one spatial reference to another in place, and the outcome is held against
 * figures computed outside the library: cs2cs gives the expected coordinates, and Shapely measures
 * a shape rebuilt from those coordinates. A typical test reads a shape from WKT together with its
 * source reference, calls Project, then reads the vertices back through one helper that flattens
 * points, paths and rings alike. Further tests cover what must stay untouched: a shape whose
 * projection fails, one already in the target reference, and one with an unknown reference on
 * either side. The last two project through many reference pairs in turn and on several threads at
 * once, and demand bit-for-bit equal results.
 */
#include "IndependentFigures.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/geometry/Projection.h"
#include "platform/geometry/Shapes.h"
#include "platform/geometry/SpatialReference.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::geometry {
namespace {

using testing::CoordinatesOf;
using testing::MeasureWithShapely;
using testing::TransformWithCs2cs;
using testing::WithCoordinates;

// A point is tried first because it offers no point collection; it comes back as a list of one
// vertex. Other shapes must offer the collection, since its pointer is used without a check.
// Vertices of several parts or rings follow one another with no mark between them.
std::vector<PointZM> Vertices(const std::shared_ptr<IGeometry>& shape) {
    if (auto point = QueryInterface<IPoint>(shape)) {
        return {{point->X(), point->Y(), point->Z(), point->M()}};
    }
    auto collection = QueryInterface<IPointCollection>(shape);
    std::vector<PointZM> points;
    for (int32_t i = 0; i < collection->PointCount(); ++i) {
        points.push_back(collection->Point(i));
    }
    return points;
}

// Compares with exact equality, which suits shapes that must not have been touched at all. Z and M
// are left out: they are NaN in shapes without them, and NaN is never equal to itself. A size
// mismatch leaves this helper only, so the calling test runs on.
void ExpectSameVertices(const std::vector<PointZM>& a, const std::vector<PointZM>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].X, b[i].X) << i;
        EXPECT_EQ(a[i].Y, b[i].Y) << i;
    }
}

// The tolerance is one part in 1e9 of the reference figure, but never less than that share of
// scale, so a reference near zero does not demand an impossible match. With scale 1, a reference
// of 0.5 allows 1e-9, while one of 6000000 allows 0.006.
void ExpectClose(double ours, double reference, double scale, const std::string& what) {
    EXPECT_NEAR(ours, reference, 1e-9 * std::max(std::fabs(reference), scale)) << what;
}

// One projection to compare with cs2cs. The WKT keeps X before Y in each case, so the two flags
// tell the test where coordinates must be swapped on their way to and from the tool.
struct TransformCase {
    std::string name;
    std::string from;
    std::string to;
    // X easting or longitude, Y northing or latitude, whatever the references declare.
    std::string wkt;
    // Whether cs2cs takes, or gives, latitude first for the reference.
    bool fromLatitudeFirst;
    // Applies to the output of cs2cs, separately from the input flag, because source and target
    // may differ: EPSG:4326 needs the swap and EPSG:27700 does not.
    bool toLatitudeFirst;
};

void PrintTo(const TransformCase& c, std::ostream* os) {
    *os << c.name << ": " << c.from << " to " << c.to;
}

class ProjectsLikeCs2cs : public ::testing::TestWithParam<TransformCase> {};

// The vertices are compared first, one by one, and the length, area and centroid afterwards. Each
// case must be a polygon or multipolygon, because the curve and area views are used without a null
// check.
TEST_P(ProjectsLikeCs2cs, AndMeasuresAfterwardsAgreeWithGeos) {
    const TransformCase& c = GetParam();
    auto target = SpatialReference::FromDefinition(c.to);
    auto shape = ShapeFromWkt(c.wkt, SpatialReference::FromDefinition(c.from));
    // Project changes the shape itself, so the coordinates for cs2cs are taken from the WKT text
    // and not from the shape.
    shape->Project(target);
    EXPECT_EQ(shape->SpatialReference(), target);

    std::vector<std::array<double, 3>> input;
    for (const auto& [x, y] : CoordinatesOf(c.wkt)) {
        // For EPSG:4326 the WKT vertex (-2.5 52.1) is handed over as 52.1, -2.5, 0. The third
        // number is the height, which these flat shapes do not have.
        input.push_back(c.fromLatitudeFirst ? std::array{y, x, 0.0} : std::array{x, y, 0.0});
    }
    std::vector<std::array<double, 2>> expected;
    for (const auto& out : TransformWithCs2cs(c.from, c.to, input)) {
        // Brings the output back to X before Y, the order in which the shape stores it, and drops
        // the height.
        expected.push_back(c.toLatitudeFirst ? std::array{out[1], out[0]}
                                             : std::array{out[0], out[1]});
    }
    const auto ours = Vertices(shape);
    // Must stop the test on a mismatch, since the loop indexes the expected list by our vertex
    // count. The counts agree because the rings in the cases are written closed, so no closing
    // vertex is added to the shape.
    ASSERT_EQ(ours.size(), expected.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        ExpectClose(ours[i].X, expected[i][0], 1, "X of vertex " + std::to_string(i));
        ExpectClose(ours[i].Y, expected[i][1], 1, "Y of vertex " + std::to_string(i));
    }

    // The shape measured here is built from the cs2cs coordinates and not from ours, so an error
    // in our vertices cannot reach both sides of the comparison.
    const auto geos = MeasureWithShapely(WithCoordinates(c.wkt, expected));
    // Gives a length typical of the whole shape, used as the floor for the tolerances. A square of
    // side 10 yields 10 + 40 = 50, so its length and centroid may differ by at least 5e-8, and its
    // area, scaled by 50 * 50, by at least 2.5e-6.
    const double size = std::sqrt(geos.area) + geos.length;
    ExpectClose(QueryInterface<ICurve>(shape)->Length(), geos.length, size, "length");
    auto area = QueryInterface<IArea>(shape);
    ExpectClose(area->Area(), geos.area, size * size, "area");
    auto centroid = area->Centroid();
    EXPECT_EQ(centroid->SpatialReference(), target);
    ExpectClose(centroid->X(), geos.centroidX, size, "centroid X");
    ExpectClose(centroid->Y(), geos.centroidY, size, "centroid Y");
}

// The cases go from geographic to projected, between two projected references, and from projected
// back to geographic, each with a change of datum. Holes and second parts are included so that the
// measures depend on every ring being moved. The flags are true just for the geographic side,
// where cs2cs puts latitude first.
INSTANTIATE_TEST_SUITE_P(
    DatumShifts, ProjectsLikeCs2cs,
    ::testing::Values(
        TransformCase{"Wgs84ToBritishNationalGrid", "EPSG:4326", "EPSG:27700",
                      "POLYGON ((-2.5 52.1, -1.25 52.05, -1.3 52.9, -2.45 52.95, -2.5 52.1), "
                      "(-2.1 52.3, -1.9 52.3, -1.9 52.5, -2.1 52.5, -2.1 52.3))",
                      true, false},
        TransformCase{"Nad27ToWebMercator", "EPSG:4267", "EPSG:3857",
                      "MULTIPOLYGON (((-100.5 40.25, -99.75 40.25, -99.75 41, -100.5 40.25)), "
                      "((-90 35, -88 35, -88 37, -90 37, -90 35), "
                      "(-89.5 35.5, -88.5 35.5, -89 36.5, -89.5 35.5)))",
                      true, false},
        TransformCase{"BritishNationalGridToWebMercator", "EPSG:27700", "EPSG:3857",
                      "MULTIPOLYGON (((400000 300000, 400000 310000, 412000 310000, "
                      "412000 300000, 400000 300000), (402000 302000, 405000 302000, "
                      "405000 305000, 402000 302000)), ((420000.5 300000, 430000 300500.25, "
                      "425000 309000, 420000.5 300000)))",
                      false, false},
        TransformCase{"WebMercatorToNad27", "EPSG:3857", "EPSG:4267",
                      "POLYGON ((-11131949 4865942, -11000000 4865942, -11000000 5000000, "
                      "-11131949 4865942))",
                      false, true}),
    [](const auto& test) { return test.param.name; });

// Going from geographic with height to geocentric mixes all three ordinates, so a height that was
// dropped or ignored would show in X and Y as well as in Z.
TEST(Projection, CarriesZThroughWhenTheShapeHasIt) {
    auto target = SpatialReference::FromDefinition("EPSG:4978");
    auto source = SpatialReference::FromDefinition("EPSG:4979");
    auto withZ = ShapeFromWkt("LINESTRING Z (-2.5 52.1 100, 10 45 2500.5)", source);
    auto withoutZ = ShapeFromWkt("LINESTRING (-2.5 52.1, 10 45)", source);
    withZ->Project(target);
    withoutZ->Project(target);

    // Latitude goes first into cs2cs for EPSG:4979, hence 52.1 before -2.5. The geocentric output
    // is already in X, Y, Z order and needs no swap.
    const auto expected =
        TransformWithCs2cs("EPSG:4979", "EPSG:4978", {{52.1, -2.5, 100}, {45, 10, 2500.5}});
    // A shape without Z is expected to be projected as if it lay at height 0, so the same two
    // positions are transformed again with that height.
    const auto atHeightZero =
        TransformWithCs2cs("EPSG:4979", "EPSG:4978", {{52.1, -2.5, 0}, {45, 10, 0}});
    const auto ours = Vertices(withZ);
    const auto flat = Vertices(withoutZ);
    for (size_t i = 0; i < 2; ++i) {
        ExpectClose(ours[i].X, expected[i][0], 1, "X");
        ExpectClose(ours[i].Y, expected[i][1], 1, "Y");
        ExpectClose(ours[i].Z, expected[i][2], 1, "Z");
        ExpectClose(flat[i].X, atHeightZero[i][0], 1, "X at height 0");
        // The transformation does produce a Z for these vertices, but the shape carries none, so
        // it must not appear.
        EXPECT_TRUE(std::isnan(flat[i].Z));
    }
}

// A shape with one vertex that cannot be projected, and the pieces of text its error must contain.
struct FailureCase {
    std::string name;
    std::string target;
    std::string wkt;
    // What the description must hold: the vertex, its coordinates and PROJ's words.
    std::vector<std::string> says;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name << ": " << c.wkt;
}

class RefusesToProject : public ::testing::TestWithParam<FailureCase> {};

// Projection is all or nothing. In the first case vertex 0 can be projected and vertex 1 cannot;
// the comparison with the earlier copy fails if vertex 0 was already overwritten when the error
// came up.
TEST_P(RefusesToProject, WithPROJsWordsAndLeavesTheShapeAsItWas) {
    const FailureCase& c = GetParam();
    auto source = SpatialReference::FromDefinition("EPSG:4326");
    auto shape = ShapeFromWkt(c.wkt, source);
    const auto before = Vertices(shape);
    try {
        shape->Project(SpatialReference::FromDefinition(c.target));
        // FAIL also returns from the test, so the checks below the handler run only after an error
        // was caught.
        FAIL() << "projected";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kProjectionError);
        EXPECT_EQ(e.Source(), "PROJ");
        // The pieces are searched for one at a time, so the wording between them is free to
        // change.
        for (const auto& part : c.says) {
            EXPECT_NE(e.Description().find(part), std::string::npos)
                << "'" << part << "' not in: " << e.Description();
        }
    }
    ExpectSameVertices(Vertices(shape), before);
    EXPECT_EQ(shape->SpatialReference(), source);
}

// The reported index counts from 0 through the flattened vertices, so the polygon's third vertex
// (4, -91) is index 2. The second case views the globe from above the south pole, which leaves a
// point near the north pole on the hidden half. The other two use latitudes past 90 degrees.
INSTANTIATE_TEST_SUITE_P(
    UnprojectableVertices, RefusesToProject,
    ::testing::Values(
        FailureCase{"LatitudeBeyondThePole",
                    "EPSG:3857",
                    "LINESTRING (0 10, 0 100, 5 20)",
                    {"vertex at index 1 (0, 100)", "from 'WGS 84' to 'WGS 84 / Pseudo-Mercator'",
                     "Invalid coordinate"}},
        FailureCase{"FarSideOfTheGlobe",
                    "+proj=ortho +lat_0=-90 +lon_0=0 +datum=WGS84 +type=crs",
                    "POINT (0 89.9999)",
                    {"vertex at index 0 (0, 89.9999)", "Point outside of projection domain"}},
        FailureCase{"PolygonRingVertex",
                    "EPSG:32631",
                    "POLYGON ((3 10, 4 10, 4 -91, 3 10))",
                    {"vertex at index 2 (4, -91)", "Invalid coordinate"}}),
    [](const auto& test) { return test.param.name; });

struct AreaOfUseCase {
    std::string name;
    std::string from;
    std::string to;
    std::string wkt;
    // Counts vertices, not distinct positions: the closed ring in the first case has four corners
    // but gives 5.
    int64_t outside;
};

void PrintTo(const AreaOfUseCase& c, std::ostream* os) {
    *os << c.name << ": " << c.from << " to " << c.to;
}

class CountsVerticesOutsideTheAreaOfUse : public ::testing::TestWithParam<AreaOfUseCase> {};

// Lying outside the area of use is advice and not an error: Project must succeed, and the count is
// read afterwards through a separate view of the same shape.
TEST_P(CountsVerticesOutsideTheAreaOfUse, AndProjectsThemAllTheSame) {
    const AreaOfUseCase& c = GetParam();
    auto shape = ShapeFromWkt(c.wkt, SpatialReference::FromDefinition(c.from));
    shape->Project(SpatialReference::FromDefinition(c.to));
    EXPECT_EQ(QueryInterface<IProjectionAdvice>(shape)->VerticesOutsideAreaOfUse(), c.outside);
    // Projecting again into the same reference moves nothing and counts nothing more.
    shape->Project(SpatialReference::FromDefinition(c.to));
    // In the first case a count that was reset would now read 0, and one that was added to would
    // read 10; it must still be 5.
    EXPECT_EQ(QueryInterface<IProjectionAdvice>(shape)->VerticesOutsideAreaOfUse(), c.outside);
}

// Worked examples: for EPSG:3832, whose area crosses the antimeridian, 179, -179 and -100 degrees
// are inside while 0 and -50 are outside, giving 2. The next case has the same places a turn away:
// 539 and -181 both become 179, 260 becomes -100, 310 becomes -50 and 360 becomes 0, so again 2.
// In the projected source, the second vertex is near 170 degrees east and is the one outside
// Europe.
INSTANTIATE_TEST_SUITE_P(
    AreasOfUse, CountsVerticesOutsideTheAreaOfUse,
    ::testing::Values(
        // Fiji, and Russia's east beyond 44.83 degrees east, lie outside Europe's.
        AreaOfUseCase{"LongitudeLatitudeSource", "EPSG:4326", "EPSG:3035",
                      "POLYGON ((178 -17, 179.9 -17, 179.9 -16, 178 -16, 178 -17))", 5},
        AreaOfUseCase{"ProjectedSource", "EPSG:3857", "EPSG:3035",
                      "LINESTRING (1113194.9 6446275.8, 18924313.4 8399737.9)", 1},
        AreaOfUseCase{"TargetAcrossTheAntimeridian", "EPSG:4326", "EPSG:3832",
                      "MULTIPOINT ((179 -17), (-179 -17), (-100 0), (0 0), (-50 0))", 2},
        // Longitudes beyond one turn are taken round to their place first.
        AreaOfUseCase{"LongitudesBeyondOneTurn", "EPSG:4326", "EPSG:3832",
                      "MULTIPOINT ((539 -17), (-181 -17), (260 0), (310 0), (360 0))", 2},
        AreaOfUseCase{"PolesOutsideWebMercator", "EPSG:4326", "EPSG:3857",
                      "LINESTRING (10 45, 10 85, 10 89.9, -60 -90)", 2},
        AreaOfUseCase{"TargetForTheWholeEarth", "EPSG:3857", "EPSG:4326",
                      "POINT (18924313.4 8399737.9)", 0},
        AreaOfUseCase{"AreaOfTheCompoundReference", "EPSG:4326", "EPSG:7415",
                      "MULTIPOINT ((5 52), (10 45))", 1}),
    [](const auto& test) { return test.param.name; });

// Exact comparison is right here, because a projection that is skipped does no arithmetic. Running
// the coordinates through the transformation again would scale metres as if they were degrees or
// fail.
TEST(Projection, IntoTheReferenceTheShapeHasIsNothing) {
    auto source = SpatialReference::FromDefinition("EPSG:4326");
    auto target = SpatialReference::FromDefinition("EPSG:3857");
    auto shape = ShapeFromWkt("LINESTRING (-2.5 52.1, 10 45)", source);
    shape->Project(target);
    const auto once = Vertices(shape);
    shape->Project(target);
    ExpectSameVertices(Vertices(shape), once);
    // Another object with the same definition is the same reference.
    shape->Project(SpatialReference::FromDefinition("EPSG:3857"));
    ExpectSameVertices(Vertices(shape), once);
    // Shared pointers compare by address, so the shape must still hold the object from its first
    // projection.
    EXPECT_EQ(shape->SpatialReference(), target);
}

// A null pointer and a reference named 'Unknown' are treated alike, as source or as target. The
// shape then keeps its old reference too; taking on the target without moving the vertices would
// mislabel its coordinates.
TEST(Projection, WithAnUnknownReferenceOnEitherSideIsNothing) {
    auto known = SpatialReference::FromDefinition("EPSG:4326");
    auto webMercator = SpatialReference::FromDefinition("EPSG:3857");
    auto unknown = SpatialReference::FromDefinition("");
    EXPECT_EQ(unknown->Name(), "Unknown");
    const std::vector<
        std::pair<std::shared_ptr<ISpatialReference>, std::shared_ptr<ISpatialReference>>>
        pairs{{nullptr, webMercator}, {unknown, webMercator}, {known, nullptr}, {known, unknown}};
    for (const auto& [from, to] : pairs) {
        auto shape = ShapeFromWkt("POLYGON ((-2.5 52.1, -1.25 52.05, -1.3 52.9))", from);
        const auto before = Vertices(shape);
        shape->Project(to);
        ExpectSameVertices(Vertices(shape), before);
        EXPECT_EQ(shape->SpatialReference(), from);
    }
}

// A point is no point collection, and an empty shape has no vertices to move, so neither follows
// the usual path. The empty one must still take on the target reference.
TEST(Projection, MovesPointsAndEmptyShapesToo) {
    auto target = SpatialReference::FromDefinition("EPSG:3857");
    auto point = ShapeFromWkt("POINT (10 45)", SpatialReference::FromDefinition("EPSG:4326"));
    point->Project(target);
    const auto expected = TransformWithCs2cs("EPSG:4326", "EPSG:3857", {{45, 10, 0}});
    ExpectClose(QueryInterface<IPoint>(point)->X(), expected[0][0], 1, "X");
    ExpectClose(QueryInterface<IPoint>(point)->Y(), expected[0][1], 1, "Y");
    auto empty = MakeEmpty(4, SpatialReference::FromDefinition("EPSG:4326"));
    empty->Project(target);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(empty->SpatialReference(), target);
}

// Implements the interface directly because SpatialReference::FromDefinition raises an error for
// this code. That way the bad definition gets as far as Project.
class UnderstoodByNoOne : public ISpatialReference {
public:
    std::string Definition() override { return "EPSG:999999"; }
    std::string Name() override { return "Nowhere"; }
};

// The text must equal the one FromDefinition gives for the same code, down to PROJ's own words.
TEST(Projection, IntoAReferencePROJDoesNotKnowRaisesItsMessage) {
    auto shape = ShapeFromWkt("POINT (10 45)", SpatialReference::FromDefinition("EPSG:4326"));
    try {
        shape->Project(std::make_shared<UnderstoodByNoOne>());
        FAIL() << "projected";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kProjectionError);
        EXPECT_EQ(
            e.Description(),
            "The spatial reference 'EPSG:999999' is not understood: proj_create: crs not found");
    }
}

// The second round must reproduce the first exactly, whether a transformation was still remembered
// or had to be made again. One handed out for the wrong pair would give another easting.
TEST(Projection, KeepsEachPairApartWhenManyAreInUse) {
    // More pairs than are remembered at once, then the first one again. Each point lies in its
    // zone, a little further east of the central meridian from zone to zone.
    auto source = SpatialReference::FromDefinition("EPSG:4326");
    std::vector<double> firstRound;
    for (int round = 0; round < 2; ++round) {
        for (int zone = 1; zone <= 40; ++zone) {
            // Zone 1 gives -176.95, which is 0.05 degrees east of its central meridian at -177;
            // zone 40 gives 59, 2 degrees east of 57. Offsets stay below 3, the half width of a
            // zone. With equal offsets the zones would share one easting and a mix-up could pass
            // unseen.
            const double longitude = -183 + 6 * zone + 0.05 * zone;
            auto point = ShapeFromWkt("POINT (" + std::to_string(longitude) + " 50)", source);
            // The code needs two digits for the zone, so zone 5 becomes EPSG:32605.
            point->Project(SpatialReference::FromDefinition(
                "EPSG:326" + std::string(zone < 10 ? "0" : "") + std::to_string(zone)));
            const double x = QueryInterface<IPoint>(point)->X();
            if (round == 0) {
                firstRound.push_back(x);
            } else {
                EXPECT_EQ(x, firstRound[static_cast<size_t>(zone - 1)]) << zone;
            }
        }
    }
    // Compares zone 1 with zone 31, whose offsets are 0.05 and 1.55 degrees. Were these equal, the
    // comparison between the rounds would prove little.
    EXPECT_NE(firstRound[0], firstRound[30]);
}

TEST(Projection, GivesTheSameFiguresOnEveryThread) {
    auto source = SpatialReference::FromDefinition("EPSG:4326");
    auto target = SpatialReference::FromDefinition("EPSG:27700");
    // Each call builds its own shape, while the two reference objects are shared by all threads.
    // The step of 1e-3 degrees gives each i its own coordinates, so a result that leaked from
    // another call does not match.
    auto project = [&](int i) {
        auto shape =
            MakePolyline({{{-2.5 + i * 1e-3, 52.1}, {-1.25, 52.05 + i * 1e-3}}}, {}, source);
        shape->Project(target);
        return Vertices(shape);
    };
    // Worked out on this thread before the others start; from then on the list is only read, so it
    // needs no lock.
    std::vector<std::vector<PointZM>> expected;
    for (int i = 0; i < 200; ++i) {
        expected.push_back(project(i));
    }
    // Each thread adds to its own element, and the vector keeps its size while they run, so no
    // lock is needed.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < mismatches.size(); ++t) {
        // The index is captured by value because the loop changes it while the thread runs.
        // Everything else is captured by reference and outlives the threads, which are joined
        // below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const auto got = project(i);
                for (size_t k = 0; k < got.size(); ++k) {
                    const auto& e = expected[static_cast<size_t>(i)][k];
                    // The comparison adds 1 for each vertex that differs in any bit of its value
                    // and 0 otherwise.
                    mismatches[t] += got[k].X != e.X || got[k].Y != e.Y;
                }
            }
        });
    }
    // Joining must come before the counters are read, and before the vector of threads is
    // destroyed, since destroying a joinable thread ends the program.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
} // namespace tarnwick::geometry
