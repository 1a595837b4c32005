/*
 * Shapes are built from parts, from flat vertex buffers or as empties, and then looked at through
 * the interfaces they answer to. Two helpers turn the stored vertices into a list and into short
 * text, so that a test can state the expected order of parts, rings and closing vertices in one
 * string. The rest pins down the values a shape gives when it has nothing to report, such as NaN
 * ordinates and zero measures, and the errors for bad buffers, types and indices.
 */
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/geometry/Shapes.h"
#include "platform/geometry/SpatialReference.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace tarnwick::geometry {
namespace {

// Meant for shapes with a point collection; a point does not have one, and the pointer is not
// checked. Parts and rings come out as a single run of vertices in stored order.
std::vector<PointZM> Points(const std::shared_ptr<IGeometry>& shape) {
    auto collection = QueryInterface<IPointCollection>(shape);
    std::vector<PointZM> points;
    for (int32_t i = 0; i < collection->PointCount(); ++i) {
        points.push_back(collection->Point(i));
    }
    return points;
}

// Casting to int cuts off fractions, so the fixtures compared this way use whole numbers. Ring and
// part limits do not show in the text; they can be seen just by a repeated closing vertex.
std::string XY(const std::vector<PointZM>& points) {
    std::string text;
    for (const auto& p : points) {
        text += (text.empty() ? "" : ", ") + std::to_string(static_cast<int>(p.X)) + " " +
                std::to_string(static_cast<int>(p.Y));
    }
    return text;
}

struct ViewCase {
    std::string name;
    std::shared_ptr<IGeometry> shape;
    int32_t type;
    // point, multipoint, polyline, polygon, curve, area, point collection
    std::string views;
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

std::string ViewsOf(const std::shared_ptr<IGeometry>& s) {
    std::string v;
    v += QueryInterface<IPoint>(s) ? "P" : "-";
    v += QueryInterface<IMultipoint>(s) ? "M" : "-";
    v += QueryInterface<IPolyline>(s) ? "L" : "-";
    v += QueryInterface<IPolygon>(s) ? "G" : "-";
    v += QueryInterface<ICurve>(s) ? "C" : "-";
    v += QueryInterface<IArea>(s) ? "A" : "-";
    v += QueryInterface<IPointCollection>(s) ? "V" : "-";
    return v;
}

class ShapeViews : public ::testing::TestWithParam<ViewCase> {};

// Comparing the whole string checks the missing views as well as the present ones, so a polyline
// that began to answer as an area would fail.
TEST_P(ShapeViews, AnswersToExactlyTheViewsOfItsKind) {
    const ViewCase& c = GetParam();
    EXPECT_EQ(ViewsOf(c.shape), c.views);
    EXPECT_EQ(c.shape->GeometryType(), c.type);
}

// The empty shapes must show the same views as the filled ones, which means the kind decides and
// not the content. The last case gives a buffer with vertices but no ring or part starts, and it
// must still be a full polygon.
INSTANTIATE_TEST_SUITE_P(
    ShapeKinds, ShapeViews,
    ::testing::Values(
        ViewCase{"Point", MakePoint({1, 2, 0, 0}, {}, nullptr), geometry_type::kPoint, "P------"},
        ViewCase{"Multipoint", MakeMultipoint({{1, 2, 0, 0}}, {}, nullptr),
                 geometry_type::kMultipoint, "-M----V"},
        ViewCase{"Polyline", MakePolyline({{{0, 0, 0, 0}, {1, 1, 0, 0}}}, {}, nullptr),
                 geometry_type::kPolyline, "--L-C-V"},
        ViewCase{"Polygon", MakePolygon({{{{0, 0}, {1, 0}, {1, 1}}, {}}}, {}, nullptr),
                 geometry_type::kPolygon, "---GCAV"},
        ViewCase{"EmptyPoint", MakeEmpty(geometry_type::kPoint, nullptr), geometry_type::kPoint,
                 "P------"},
        ViewCase{"EmptyMultipoint", MakeEmpty(geometry_type::kMultipoint, nullptr),
                 geometry_type::kMultipoint, "-M----V"},
        ViewCase{"EmptyPolyline", MakeEmpty(geometry_type::kPolyline, nullptr),
                 geometry_type::kPolyline, "--L-C-V"},
        ViewCase{"EmptyPolygon", MakeEmpty(geometry_type::kPolygon, nullptr),
                 geometry_type::kPolygon, "---GCAV"},
        ViewCase{
            "BufferPolygon",
            MakeShape(geometry_type::kPolygon, {{{0, 0}, {1, 0}, {1, 1}}, {}, {}}, {}, nullptr),
            geometry_type::kPolygon, "---GCAV"}),
    [](const auto& test) { return test.param.name; });

// The first ring repeats its start and keeps its 4 vertices; the open exterior and its hole go
// from 3 to 4 each. The order is part by part, each exterior followed by its holes.
TEST(Shapes, ClosesOpenRingsAndKeepsClosedOnes) {
    // One part closed by the caller, one open with an open hole.
    auto polygon = MakePolygon({{{{0, 0}, {4, 0}, {4, 4}, {0, 0}}, {}},
                                {{{10, 0}, {14, 0}, {14, 4}}, {{{11, 1}, {12, 1}, {12, 2}}}}},
                               {}, nullptr);
    EXPECT_EQ(XY(Points(polygon)), "0 0, 4 0, 4 4, 0 0, "
                                   "10 0, 14 0, 14 4, 10 0, "
                                   "11 1, 12 1, 12 2, 11 1");
}

// The empty path in the middle leaves no trace: 2, 0 and 3 vertices are stored as a run of 5.
TEST(Shapes, StoresPathsOneAfterAnotherAndDropsEmptyOnes) {
    auto polyline = MakePolyline({{{0, 0}, {1, 1}}, {}, {{5, 5}, {6, 6}, {7, 7}}}, {}, nullptr);
    EXPECT_EQ(XY(Points(polyline)), "0 0, 1 1, 5 5, 6 6, 7 7");
}

// The hole at (1, 1) has no exterior to lie in, so none of its vertices may appear. Kept, it would
// become the first ring and be taken for an exterior.
TEST(Shapes, PolygonPartWithoutExteriorIsDroppedWithItsHoles) {
    auto polygon = MakePolygon({{{}, {{{1, 1}, {2, 1}, {2, 2}}}}, {{{0, 0}, {4, 0}, {4, 4}}, {}}},
                               {}, nullptr);
    EXPECT_EQ(XY(Points(polygon)), "0 0, 4 0, 4 4, 0 0");
}

// The dimensions asked for when a shape is made, and which of Z and M must survive in it.
struct DimensionCase {
    std::string name;
    Dimensions dimensions;
    bool zKept;
    bool mKept;
};

void PrintTo(const DimensionCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeDimensions : public ::testing::TestWithParam<DimensionCase> {};

// The vertices handed in always have both Z and M, so a NaN that comes out is due to the
// dimensions and not to the input.
TEST_P(ShapeDimensions, ZAndMAreQuietNaNWhereTheShapeCarriesNone) {
    const DimensionCase& c = GetParam();
    const PointZM vertex{1, 2, 30, 40};
    // NaN is unequal to everything, itself included, so a dropped ordinate has to be tested with
    // isnan.
    auto check = [&](double z, double m) {
        if (c.zKept) {
            EXPECT_EQ(z, 30);
        } else {
            EXPECT_TRUE(std::isnan(z));
        }
        if (c.mKept) {
            EXPECT_EQ(m, 40);
        } else {
            EXPECT_TRUE(std::isnan(m));
        }
    };
    auto point = MakePoint(vertex, c.dimensions, nullptr);
    EXPECT_EQ(point->ZAware(), c.zKept);
    EXPECT_EQ(point->MAware(), c.mKept);
    check(point->Z(), point->M());
    // Every vertex carries Z 30 and M 40, so one check serves them all. The polygon's ring is left
    // open on purpose: the vertex added to close it must follow the same rule.
    for (const auto& shape :
         {MakeMultipoint({vertex}, c.dimensions, nullptr),
          MakePolyline({{vertex, {3, 4, 30, 40}}}, c.dimensions, nullptr),
          MakePolygon({{{vertex, {3, 4, 30, 40}, {3, 6, 30, 40}}, {}}}, c.dimensions, nullptr)}) {
        // Names the geometry type in a failure, which the shared check could not tell by itself.
        SCOPED_TRACE(shape->GeometryType());
        EXPECT_EQ(shape->ZAware(), c.zKept);
        EXPECT_EQ(shape->MAware(), c.mKept);
        for (const auto& p : Points(shape)) {
            check(p.Z, p.M);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(VertexDimensions, ShapeDimensions,
                         ::testing::Values(DimensionCase{"XY", {false, false}, false, false},
                                           DimensionCase{"XYZ", {true, false}, true, false},
                                           DimensionCase{"XYM", {false, true}, false, true},
                                           DimensionCase{"XYZM", {true, true}, true, true}),
                         [](const auto& test) { return test.param.name; });

// Ring starts are indices into the vertices and part starts are indices into the rings. Here the
// rings cover vertices 0 to 3, 4 to 6 and 7 to 9; part 0 takes rings 0 and 1, and part 1 takes
// ring 2. The first ring comes closed in the buffer but open in the parts, which must make no
// difference.
TEST(Shapes, BufferOfPartsAndRingsReadsAsTheSamePolygonFromParts) {
    // Two parts, the first with a hole; the hole and the second exterior are left open.
    VertexBuffer buffer{
        {{0, 0}, {4, 0}, {4, 4}, {0, 0}, {1, 1}, {2, 1}, {2, 2}, {10, 0}, {14, 0}, {14, 4}},
        {0, 4, 7},
        {0, 2}};
    auto fromBuffer = MakeShape(geometry_type::kPolygon, std::move(buffer), {}, nullptr);
    auto fromParts = MakePolygon(
        {{{{0, 0}, {4, 0}, {4, 4}}, {{{1, 1}, {2, 1}, {2, 2}}}}, {{{10, 0}, {14, 0}, {14, 4}}, {}}},
        {}, nullptr);
    EXPECT_EQ(XY(Points(fromBuffer)), XY(Points(fromParts)));
    EXPECT_EQ(QueryInterface<IArea>(fromBuffer)->Area(), QueryInterface<IArea>(fromParts)->Area());
    // Each exterior is half of a 4 by 4 square, 8, and the hole is half of a unit square, 0.5, so
    // the area is 15.5. These values are exact in binary, so plain equality holds.
    EXPECT_EQ(QueryInterface<IArea>(fromBuffer)->Area(), 8 - 0.5 + 8);
}

// With three vertices, the cases are: rings that do not start at 0, ring starts that go down, a
// start at 9 past the last vertex, a second part where there is one ring, and parts that do not
// start at 0.
TEST(Shapes, BufferWithInconsistentStartsIsRefused) {
    const std::vector<PointZM> points{{0, 0}, {1, 0}, {1, 1}};
    for (const auto& [rings, parts] :
         std::vector<std::pair<std::vector<int32_t>, std::vector<int32_t>>>{
             {{1}, {}}, {{0, 2, 1}, {}}, {{0, 9}, {}}, {{0}, {0, 1}}, {{0}, {1}}}) {
        try {
            MakeShape(geometry_type::kPolygon, {points, rings, parts}, {}, nullptr);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted rings " << rings.size() << " parts " << parts.size();
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), errors::kInvalidProcedureCall);
            EXPECT_NE(e.Description().find("Invalid vertex buffer"), std::string::npos);
        }
    }
}

// An empty point gives NaN and not 0, since (0, 0) is a real position. Area and length are 0, and
// the centroid is an empty point, not a null pointer, so callers can use it without a check.
TEST(Shapes, EmptyShapesHaveNoVerticesAndNoMeasure) {
    auto point = QueryInterface<IPoint>(MakeEmpty(geometry_type::kPoint, nullptr));
    EXPECT_TRUE(point->IsEmpty());
    EXPECT_TRUE(std::isnan(point->X()) && std::isnan(point->Y()));
    for (int32_t type :
         {geometry_type::kMultipoint, geometry_type::kPolyline, geometry_type::kPolygon}) {
        auto shape = MakeEmpty(type, nullptr);
        EXPECT_TRUE(shape->IsEmpty());
        EXPECT_EQ(QueryInterface<IPointCollection>(shape)->PointCount(), 0);
    }
    auto polygon = MakeEmpty(geometry_type::kPolygon, nullptr);
    EXPECT_EQ(QueryInterface<IArea>(polygon)->Area(), 0);
    EXPECT_EQ(QueryInterface<ICurve>(polygon)->Length(), 0);
    auto centroid = QueryInterface<IArea>(polygon)->Centroid();
    EXPECT_TRUE(centroid->IsEmpty());
    EXPECT_TRUE(std::isnan(centroid->X()) && std::isnan(centroid->Y()));
    // A polygon made of nothing but empty rings is empty too.
    EXPECT_TRUE(MakePolygon({{{}, {}}}, {}, nullptr)->IsEmpty());
}

// These types have constants of their own, but neither way of making a shape accepts them.
TEST(Shapes, OtherGeometryTypesAreRefused) {
    for (int32_t type : {geometry_type::kNull, geometry_type::kEnvelope, geometry_type::kBag}) {
        EXPECT_THROW(MakeEmpty(type, nullptr), Error);
        EXPECT_THROW(MakeShape(type, {}, {}, nullptr), Error);
    }
}

// With two vertices, -1 and 2 are the nearest indices on either side of the valid range 0 to 1.
TEST(Shapes, VertexOutsideTheCollectionIsOutOfRange) {
    auto collection =
        QueryInterface<IPointCollection>(MakeMultipoint({{1, 2}, {3, 4}}, {}, nullptr));
    for (int32_t index : {-1, 2}) {
        try {
            collection->Point(index);
            ADD_FAILURE() << index;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), errors::kSubscriptOutOfRange);
        }
    }
}

// The centroid must hold the very same reference object, as the pointers are compared. The square
// from 0 to 2 has its centre at (1, 1), which comes out exactly.
TEST(Shapes, KeepTheirReferenceAndCentroidSharesIt) {
    auto sr = SpatialReference::FromDefinition("EPSG:3857");
    auto polygon = MakePolygon({{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {}}}, {}, sr);
    EXPECT_EQ(polygon->SpatialReference(), sr);
    auto centroid = QueryInterface<IArea>(polygon)->Centroid();
    EXPECT_EQ(centroid->SpatialReference(), sr);
    EXPECT_EQ(centroid->X(), 1);
    EXPECT_EQ(centroid->Y(), 1);
}

} // namespace
} // namespace tarnwick::geometry
