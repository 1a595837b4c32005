/*
 * Reads layers through the feature class interface and checks order, filters, counts, object
 * reuse, errors and geometry kinds. Test data is written as GeoJSON and converted to the format
 * under test, mostly a shapefile of squares whose side equals their attribute n, so that one
 * number identifies both the attributes and the shape. Feature classes give cursors, and several
 * cursors may be open at once on one class. The range test counts GDAL's open datasets to see when
 * handles are opened and closed.
 */
#include "GdalTestData.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureCursor.h"
#include "platform/gdal/GdalFeatureClass.h"
#include "platform/geometry/SpatialReference.h"

#include <cmath>
#include <filesystem>
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <numbers>

namespace tarnwick::gdal {
namespace {

using testing::Collection;
using testing::FromGeoJson;
using testing::OpenOnlyLayer;
using testing::ScratchFolder;

// The ring runs counter-clockwise from the origin and closes on its first point. Square(2) goes 0
// 0, 2 0, 2 2, 0 2, 0 0.
std::string Square(int n) {
    return R"({"type":"Feature","properties":{"n":)" + std::to_string(n) +
           R"(},"geometry":{"type":"Polygon","coordinates":[[[0,0],[)" + std::to_string(n) +
           ",0],[" + std::to_string(n) + "," + std::to_string(n) + "],[0," + std::to_string(n) +
           "],[0,0]]]}}";
}

// The values of field 1 (n) of the features a cursor gives, in order.
std::vector<int64_t> Walk(IFeatureCursor& cursor) {
    // Reading runs to the cursor's end, so the cursor is used up afterwards. The field must be a
    // 32-bit integer: std::get throws on any other type in the variant.
    std::vector<int64_t> values;
    while (auto feature = cursor.NextFeature()) {
        values.push_back(std::get<int32_t>(feature->Value(1)));
    }
    return values;
}

// An empty clause gives a filter that lets everything through.
QueryFilter Where(const std::string& clause) {
    QueryFilter filter;
    filter.SetWhereClause(clause);
    return filter;
}

// A shapefile of four squares, n = 1 to 4, FIDs 0 to 3.
class GdalFeatureClassTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = FromGeoJson(folder_, "squares.shp", "ESRI Shapefile",
                            Collection({Square(1), Square(2), Square(3), Square(4)}));
        featureClass_ = OpenOnlyLayer(path_)->FeatureClass();
    }

    // Declared first and so destroyed last, after the feature class that reads from the folder.
    ScratchFolder folder_;
    std::string path_;
    std::shared_ptr<IFeatureClass> featureClass_;
};

TEST_F(GdalFeatureClassTest, ReadsAllFeaturesInTheLayersOrder) {
    EXPECT_EQ(featureClass_->ShapeType(), geometry_type::kPolygon);
    EXPECT_EQ(featureClass_->FeatureCount(nullptr), 4);
    auto cursor = featureClass_->Search(nullptr, true);
    std::vector<int64_t> fids;
    while (auto feature = cursor->NextFeature()) {
        fids.push_back(std::get<int64_t>(feature->Value(0)));
    }
    EXPECT_EQ(fids, (std::vector<int64_t>{0, 1, 2, 3}));
    // A cursor at its end must stay there when asked again.
    EXPECT_EQ(cursor->NextFeature(), nullptr);
}

// Rounds to whole units, so that comparisons hold in spite of the last digits of a projection. A
// shape without a point collection makes the reference cast throw.
std::string XY(IGeometry& shape) {
    std::vector<PointZM> points;
    dynamic_cast<IPointCollection&>(shape).AppendPoints(points);
    std::string text;
    for (const auto& p : points) {
        text += (text.empty() ? "" : ", ") + std::to_string(std::lround(p.X)) + " " +
                std::to_string(std::lround(p.Y));
    }
    return text;
}

// A reader that gives back its feature and keeps its shape gets them filled again, as long as no
// one else holds them; each then reads as the new feature, in the layer's reference again.
TEST_F(GdalFeatureClassTest, FillsFeaturesAndShapesAgainOnlyWhenTheReaderHoldsThemAlone) {
    const auto target = geometry::SpatialReference::FromDefinition("EPSG:3857");
    auto cursor = featureClass_->Search(nullptr, false);
    auto feature = cursor->NextFeature();
    std::shared_ptr<IGeometry> shape;
    // There is no shape to fill yet, so a new one is made and the result is false. Later calls
    // return true when the object passed in was filled again.
    EXPECT_FALSE(feature->ShapeInto(shape));
    const auto layerReference = shape->SpatialReference();
    shape->Project(target);
    const IGeometry* shapeObject = shape.get();

    // This second owner forbids reuse. The cursor must make a new feature, or held would turn from
    // n = 1 into n = 2.
    const auto held = feature;
    feature = cursor->NextFeatureReusing(std::move(feature));
    EXPECT_NE(feature, held);
    EXPECT_EQ(std::get<int32_t>(held->Value(1)), 1);
    EXPECT_EQ(std::get<int32_t>(feature->Value(1)), 2);

    EXPECT_TRUE(feature->ShapeInto(shape));
    // The address is the same, so the shape was filled again. It had been projected, so its
    // reference must be set back along with its points, or the next Project would start from the
    // wrong one.
    EXPECT_EQ(shape.get(), shapeObject);
    EXPECT_EQ(shape->SpatialReference(), layerReference);
    // Shapefiles store outer rings clockwise, so the square comes back in the opposite direction
    // to the one Square writes.
    EXPECT_EQ(XY(*shape), "0 0, 0 2, 2 2, 2 0, 0 0");
    shape->Project(target);
    // Two degrees of longitude are 2 * 111319.49 = 222639 metres in Web Mercator. The latitude
    // gives slightly more, as the projection stretches away from the equator.
    EXPECT_EQ(XY(*shape), "0 0, 0 222684, 222639 222684, 222639 0, 0 0");

    // The same rule for shapes: with a second owner a new one is made, and the held one keeps its
    // projected points.
    const auto shapeHeld = shape;
    EXPECT_FALSE(feature->ShapeInto(shape));
    EXPECT_NE(shape, shapeHeld);
    EXPECT_EQ(XY(*shapeHeld), "0 0, 0 222684, 222639 222684, 222639 0, 0 0");

    const IFeature* featureObject = feature.get();
    feature = cursor->NextFeatureReusing(std::move(feature));
    EXPECT_EQ(feature.get(), featureObject);
    EXPECT_EQ(std::get<int32_t>(feature->Value(1)), 3);
    EXPECT_TRUE(feature->ShapeInto(shape));
    EXPECT_EQ(XY(*shape), "0 0, 0 3, 3 3, 3 0, 0 0");
    // The inner call gives the last feature, n = 4, and the outer one finds the end and returns
    // null in spite of the feature offered for reuse.
    EXPECT_EQ(cursor->NextFeatureReusing(cursor->NextFeatureReusing(std::move(feature))), nullptr);
}

TEST_F(GdalFeatureClassTest, NamesTheShapefilesObjectIdFieldFid) {
    auto fields = featureClass_->Fields();
    EXPECT_EQ(fields->Field(0)->Name(), "FID");
    EXPECT_EQ(fields->Field(0)->Type(), field_type::kOID);
    EXPECT_EQ(fields->Field(1)->Name(), "n");
}

TEST_F(GdalFeatureClassTest, SearchesAndCountsThroughTheFiltersWhereClause) {
    const QueryFilter filter = Where("n >= 2 AND n <> 3");
    // CountWhere reads the matching features and gives a true number where FeatureCount answers -1
    // for not known without a read.
    EXPECT_EQ(QueryInterface<GdalFeatureClass>(featureClass_)->CountWhere("n >= 2 AND n <> 3"), 2);
    EXPECT_EQ(Walk(*featureClass_->Search(&filter, false)), (std::vector<int64_t>{2, 4}));
    // The shapefile's header counts them all; filtered, only a read would.
    const QueryFilter all = Where("");
    EXPECT_EQ(featureClass_->FeatureCount(&all), 4);
    EXPECT_EQ(featureClass_->FeatureCount(&filter), -1);
}

TEST_F(GdalFeatureClassTest, KeepsInterleavedCursorsAndCountsApart) {
    auto first = featureClass_->Search(nullptr, false);
    // Leaves the first cursor halfway, so that the filter of the second search and the count would
    // disturb it if they shared its handle.
    ASSERT_TRUE(first->NextFeature());
    const QueryFilter filter = Where("n = 4");
    auto second = featureClass_->Search(&filter, false);
    EXPECT_EQ(QueryInterface<GdalFeatureClass>(featureClass_)->CountWhere("n = 4"), 1);
    EXPECT_EQ(Walk(*second), (std::vector<int64_t>{4}));
    // Carries on at n = 2, neither started again nor limited to n = 4.
    EXPECT_EQ(Walk(*first), (std::vector<int64_t>{2, 3, 4}));
    // Handles given back at the end serve the next search.
    EXPECT_EQ(Walk(*featureClass_->Search(nullptr, false)), (std::vector<int64_t>{1, 2, 3, 4}));
}

TEST_F(GdalFeatureClassTest, RaisesAnErrorNamingTheLayerForAnInvalidWhereClause) {
    const QueryFilter filter = Where("no_such_field = 1");
    try {
        // The clause is refused by the search itself, before a feature is asked for. FAIL ends the
        // test here, so a missing error cannot pass unnoticed.
        featureClass_->Search(&filter, false);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kMapDataError);
        EXPECT_NE(e.Description().find("layer 'squares' of '" + path_ + "'"), std::string::npos)
            << e.Description();
        EXPECT_NE(e.Description().find("no_such_field"), std::string::npos) << e.Description();
    }
}

// A polygon record takes 8 bytes of header, 4 of type, 32 of bounding box, two counts and one part
// index of 4 each, and 5 points of 16. With the file's header of 100 that leaves 236 bytes.
TEST_F(GdalFeatureClassTest, RaisesMapDataErrorNamingTheFeatureWhenARecordCannotBeRead) {
    // Keep the header and the first record only; the index still points past the end.
    std::filesystem::resize_file(path_, 100 + 8 + 4 + 32 + 4 + 4 + 4 + 5 * 16);
    // Opens the file anew, so that the cut file is read and not what the fixture's class already
    // holds.
    auto cursor = OpenOnlyLayer(path_)->FeatureClass()->Search(nullptr, false);
    ASSERT_TRUE(cursor->NextFeature());
    try {
        cursor->NextFeature();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kMapDataError);
        // FIDs start at 0 here, so the second record is feature 1.
        EXPECT_NE(e.Description().find("feature 1 of layer 'squares' of '" + path_ + "'"),
                  std::string::npos)
            << e.Description();
        EXPECT_NE(e.Description().find(".shp"), std::string::npos) << e.Description();
    }
}

struct UnknownKindCase {
    const char* name;
    std::vector<std::string> features;
    int32_t shapeType;
};

void PrintTo(const UnknownKindCase& c, std::ostream* os) {
    *os << c.name;
}

class LayerOfUnknownGeometryType : public ::testing::TestWithParam<UnknownKindCase> {};

// As a run that names no layer opens it, without a read for the kinds its features have.
TEST_P(LayerOfUnknownGeometryType, TakesTheKindOfItsFirstNonEmptyFeature) {
    ScratchFolder folder;
    const std::string path =
        FromGeoJson(folder, "mixed.geojson", "GeoJSON", Collection(GetParam().features));
    // Emplacing a list without names differs from leaving layerNames unset: the layer is then
    // opened whole and not split by kind.
    GdalSourceOptions unnamed;
    unnamed.layerNames.emplace();
    auto layer =
        QueryInterface<IFeatureLayer>(OpenDatasets({path}, "", unnamed)->FocusMap()->Layer(0));
    // A group would give null here, so this also checks that the dataset became one plain layer.
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->FeatureClass()->ShapeType(), GetParam().shapeType);
}

const std::string kNoGeometry = R"({"type":"Feature","properties":{},"geometry":null})";
// Has a geometry, but an empty one. If it decided the kind, the first case below would give points
// and not lines.
const std::string kEmptyPoint =
    R"({"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[]}})";
const std::string kLine = R"({"type":"Feature","properties":{},"geometry":)"
                          R"({"type":"LineString","coordinates":[[0,0],[1,1]]}})";
const std::string kPoint =
    R"({"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[1,2]}})";

// The first case skips two features and takes the line's kind, whatever follows it. The second
// shows that order decides and not the number or dimension of the shapes.
INSTANTIATE_TEST_SUITE_P(
    GdalFeatureClass, LayerOfUnknownGeometryType,
    ::testing::Values(UnknownKindCase{"LineAfterNoGeometry",
                                      {kNoGeometry, kEmptyPoint, kLine, kPoint},
                                      geometry_type::kPolyline},
                      UnknownKindCase{"PointBeforeLine", {kPoint, kLine}, geometry_type::kPoint},
                      UnknownKindCase{
                          "NoGeometryAtAll", {kNoGeometry, kNoGeometry}, geometry_type::kNull}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(GdalFeatureClass, GivesATableWithoutGeometryShapeTypeNull) {
    ScratchFolder folder;
    const std::string path = folder.Write("table.csv", "name,size\nalpha,1\nbeta,2\n");
    auto featureClass = OpenOnlyLayer(path)->FeatureClass();
    EXPECT_EQ(featureClass->ShapeType(), geometry_type::kNull);
    // A CSV file counts its rows only by reading them.
    EXPECT_EQ(featureClass->FeatureCount(nullptr), -1);
    // An empty clause counts every row by reading the table.
    EXPECT_EQ(QueryInterface<GdalFeatureClass>(featureClass)->CountWhere(""), 2);
}

TEST(GdalFeatureClass, LinearisesTheCurvesOfACurvePolygonLayer) {
    ScratchFolder folder;
    const std::string csv = folder.Write(
        "curves.csv", "WKT,name\n\"CURVEPOLYGON (CIRCULARSTRING (0 0,1 1,2 0,1 -1,0 0))\",disc\n");
    const std::string path = folder.Path("curves.gpkg");
    // The CSV driver must be told which column holds the geometry, and the target type must be
    // given so that the layer is declared as curved.
    testing::RunTool("ogr2ogr", {"-f", "GPKG", path, csv, "-nlt", "CURVEPOLYGON", "-a_srs",
                                 "EPSG:32633", "-oo", "GEOM_POSSIBLE_NAMES=WKT"});
    auto featureClass = OpenOnlyLayer(path)->FeatureClass();
    EXPECT_EQ(featureClass->ShapeType(), geometry_type::kPolygon);
    auto shape = featureClass->Search(nullptr, false)->NextFeature()->Shape();
    EXPECT_EQ(shape->GeometryType(), geometry_type::kPolygon);
    // The arcs form a circle of radius 1 about 1 0, with area pi. A polygon of chords would fall
    // short by far more than this tolerance, so the area has to take the arcs into account.
    EXPECT_NEAR(QueryInterface<IArea>(shape)->Area(), std::numbers::pi, 1e-12);
}

// Counts the datasets open in the whole process, so it is of use only as a difference from an
// earlier count.
int OpenDatasetCount() {
    int count = 0;
    GDALDataset::GetOpenDatasets(&count);
    return count;
}

// A GeoPackage's ranges give its features in order, on a handle for each reader at a time; a
// thread that leaves the ranges closes the handles no one reads from, and later searches open
// them again.
TEST(GdalFeatureClass, ReadsAGeoPackageInRangesAndClosesTheirIdleHandles) {
    ScratchFolder folder;
    const std::string path =
        FromGeoJson(folder, "squares.gpkg", "GPKG",
                    Collection({Square(1), Square(2), Square(3), Square(4), Square(5)}));
    auto featureClass =
        std::dynamic_pointer_cast<GdalFeatureClass>(OpenOnlyLayer(path)->FeatureClass());
    ASSERT_TRUE(featureClass);
    // Taken after the layer was opened, so the class's own handle is already in it.
    const int before = OpenDatasetCount();
    // Five features in ranges of two make three: 1 and 2, 3 and 4, and 5 alone.
    ASSERT_EQ(featureClass->RangeCount(2), 3);
    std::vector<int64_t> values;
    {
        // Both cursors are open together, which calls for a second handle. They go at the end of
        // the block, so the third range finds an idle handle and opens none.
        auto first = featureClass->SearchRange(0);
        auto second = featureClass->SearchRange(1);
        values = Walk(*first);
        for (int64_t value : Walk(*second)) {
            values.push_back(value);
        }
    }
    for (int64_t value : Walk(*featureClass->SearchRange(2))) {
        values.push_back(value);
    }
    EXPECT_EQ(values, (std::vector<int64_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(OpenDatasetCount(), before + 1) << "the second reader at once on a handle of its own";
    featureClass->LeaveRanges();
    EXPECT_EQ(OpenDatasetCount(), before);
    // The idle handles were closed just before, so this range must open what it needs again.
    EXPECT_EQ(Walk(*featureClass->SearchRange(1)), (std::vector<int64_t>{3, 4}));
    featureClass->EndRanges();
}

} // namespace
} // namespace tarnwick::gdal
