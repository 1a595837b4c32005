/*
 * Opens datasets as a map document and checks the layers, names, spatial references and errors
 * that come out. Each test writes small files with GDAL's tools, opens them with OpenDatasets and
 * turns the map into text or walks its layers. A dataset with one layer stands in the map
 * directly, and one with several becomes a group. The later tests pass source options, such as
 * open options, an SQL statement, a spatial filter, a geometry column or layer names, and check
 * both the layers read and the text of a refusal.
 */
#include "GdalTestData.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/IFeatureCursor.h"
#include "platform/IGeometry.h"
#include "platform/ILayer.h"
#include "platform/IMap.h"
#include "platform/gdal/GdalFeatureClass.h"
#include "platform/gdal/GdalMapDocument.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace tarnwick::gdal {
namespace {

using testing::Collection;
using testing::FromGeoJson;
using testing::RunTool;
using testing::ScratchFolder;

// The coordinates are metres in UTM zone 33N, which the fixture assigns without converting them.
const std::string kPoint = R"({"type":"Feature","properties":{"n":1},)"
                           R"("geometry":{"type":"Point","coordinates":[500000,4649776]}})";
const std::string kLine = R"({"type":"Feature","properties":{"n":2},)"
                          R"("geometry":{"type":"LineString","coordinates":[[0,0],[1,1]]}})";

// Declared ahead because the map's version below calls it, and the default depth may be given only
// once.
std::string Describe(const std::shared_ptr<ILayer>& layer, int depth = 0);

std::string Describe(IMap& map) {
    std::string text;
    for (int32_t i = 0; i < map.LayerCount(); ++i) {
        text += Describe(map.Layer(i));
    }
    return text;
}

// One line a layer: its kind and name, members of groups indented.
std::string Describe(const std::shared_ptr<ILayer>& layer, int depth) {
    std::string text(static_cast<size_t>(depth) * 2, ' ');
    // Groups come first, since their members need a deeper indent. What is neither a group nor a
    // feature layer, such as a raster, ends up as "other".
    if (auto group = QueryInterface<IGroupLayer>(layer)) {
        text += "group " + layer->Name() + "\n";
        for (int32_t i = 0; i < group->Count(); ++i) {
            text += Describe(group->Layer(i), depth + 1);
        }
        return text;
    }
    // The number in brackets is the shape type: 1 for points, 3 for lines, 4 for polygons.
    if (auto features = QueryInterface<IFeatureLayer>(layer)) {
        return text + "features " + layer->Name() + " (" +
               std::to_string(features->FeatureClass()->ShapeType()) + ")\n";
    }
    return text + "other " + layer->Name() + "\n";
}

// A point GeoPackage in UTM 33N, a two-layer GeoPackage without references, a GeoTIFF.
class GdalMapDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        points_ = FromGeoJson(folder_, "points.gpkg", "GPKG", Collection({kPoint}),
                              {"-nln", "wells", "-a_srs", "EPSG:32633"});
        // The name has a dot inside, which shows that only the last extension is dropped: the
        // group is called two.layers.
        both_ = FromGeoJson(folder_, "two.layers.gpkg", "GPKG", Collection({kLine}),
                            {"-nln", "roads", "-a_srs", "NONE"});
        // Updates the file instead of replacing it, so that bridges joins roads as a second layer.
        // It must run after the file was made.
        RunTool("ogr2ogr", {"-update", "-nln", "bridges", "-a_srs", "NONE", both_,
                            folder_.Write("more.geojson", Collection({kPoint}))});
        raster_ = folder_.Path("relief.tif");
        RunTool("gdal_create", {"-of", "GTiff", "-outsize", "2", "2", "-bands", "1", "-a_srs",
                                "EPSG:3035", "-a_ullr", "0", "2", "2", "0", raster_});
    }

    ScratchFolder folder_;
    std::string points_;
    std::string both_;
    std::string raster_;
};

TEST_F(GdalMapDocumentTest, AddsOneLayerPerDatasetInOrderAndGroupsDatasetsOfSeveral) {
    // The order of the paths differs from the order in which the files were made, so only the
    // order given can explain the result.
    auto map = OpenDatasets({raster_, both_, points_}, "")->FocusMap();
    EXPECT_EQ(Describe(*map), "other relief\n"
                              "group two.layers\n"
                              "  features roads (3)\n"
                              "  features bridges (1)\n"
                              "features wells (1)\n");
    // A raster has no features to select, while the group is a composite layer and the single
    // feature layer can hold a selection.
    EXPECT_FALSE(QueryInterface<IFeatureSelection>(map->Layer(0)));
    EXPECT_TRUE(QueryInterface<ICompositeLayer>(map->Layer(1)));
    EXPECT_TRUE(QueryInterface<IFeatureSelection>(map->Layer(2)));
}

TEST_F(GdalMapDocumentTest, RaisesSubscriptOutOfRangeForLayersThatAreNotThere) {
    auto map = OpenDatasets({both_}, "")->FocusMap();
    auto group = QueryInterface<IGroupLayer>(map->Layer(0));
    // Indices start at 0. The map has one layer, so 1 is the first past its end, and the group has
    // two, so 2 is.
    for (auto call : std::vector<std::function<void()>>{
             [&] { map->Layer(1); }, [&] { map->Layer(-1); }, [&] { group->Layer(2); }}) {
        try {
            call();
            // Records the failure without leaving the test, so that the remaining calls are still
            // tried.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), errors::kSubscriptOutOfRange);
        }
    }
}

TEST_F(GdalMapDocumentTest, TakesTheMapsReferenceFromTheFirstLayerThatHasOne) {
    // The first dataset has no reference and is passed over. The raster comes third, so its
    // different reference must not win.
    auto map = OpenDatasets({both_, points_, raster_}, "")->FocusMap();
    ASSERT_TRUE(map->SpatialReference());
    EXPECT_EQ(map->SpatialReference()->Name(), "WGS 84 / UTM zone 33N");

    // The same object, so that projecting the layer's shapes into the map does nothing.
    auto wells = QueryInterface<IFeatureLayer>(map->Layer(1))->FeatureClass();
    auto shape = wells->Search(nullptr, false)->NextFeature()->Shape();
    // Compares pointers and not definitions.
    EXPECT_EQ(shape->SpatialReference(), map->SpatialReference());

    // A raster counts as well: being first, it decides for the map although points follow.
    auto raster = OpenDatasets({raster_, points_}, "")->FocusMap();
    EXPECT_EQ(raster->SpatialReference()->Name(), "ETRS89-extended / LAEA Europe");
}

TEST_F(GdalMapDocumentTest, GivesLayersWithoutAReferenceShapesWithNone) {
    // A GeoPackage's undefined reference (srs_id 0) counts as none, as a shapefile without .prj.
    const std::string bare =
        FromGeoJson(folder_, "bare.shp", "ESRI Shapefile", Collection({kLine}), {"-a_srs", "NONE"});
    // Makes sure of the precondition, as a .prj file would give the layer a reference and make the
    // check below meaningless.
    ASSERT_FALSE(std::filesystem::exists(folder_.Path("bare.prj")));
    for (const std::string& path : {both_, bare}) {
        auto map = OpenDatasets({path}, "")->FocusMap();
        EXPECT_FALSE(map->SpatialReference()) << path;
        std::shared_ptr<ILayer> first = map->Layer(0);
        // The GeoPackage has two layers and gives a group, the shapefile gives its layer directly.
        // Both must arrive at a feature layer.
        if (auto group = QueryInterface<IGroupLayer>(first)) {
            first = group->Layer(0);
        }
        auto feature = QueryInterface<IFeatureLayer>(first)->FeatureClass()->Search(nullptr, false);
        EXPECT_FALSE(feature->NextFeature()->Shape()->SpatialReference()) << path;
    }
}

TEST_F(GdalMapDocumentTest, TakesTheMapsReferenceFromTheOption) {
    for (const std::string definition : {"EPSG:3857", "+proj=longlat +datum=WGS84 +no_defs"}) {
        auto map = OpenDatasets({points_}, definition)->FocusMap();
        // The option wins over the layer's own UTM reference, and its text is kept as given, be it
        // a code or a PROJ string.
        EXPECT_EQ(map->SpatialReference()->Definition(), definition);
    }
}

TEST_F(GdalMapDocumentTest, RaisesProjectionErrorNamingAnInvalidReferenceOption) {
    try {
        // The reference is judged while opening, so a bad one is reported before any feature is
        // read.
        OpenDatasets({points_}, "EPSG:999999");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kProjectionError);
        EXPECT_NE(e.Description().find("'EPSG:999999'"), std::string::npos) << e.Description();
    }
}

TEST_F(GdalMapDocumentTest, OpensAFolderOfShapefilesAsAGroupNamedAfterIt) {
    const std::string folder = folder_.Path("survey");
    std::filesystem::create_directory(folder);
    RunTool("ogr2ogr", {"-f", "ESRI Shapefile", folder + "/a.shp", points_});
    RunTool("ogr2ogr", {"-f", "ESRI Shapefile", folder + "/b.shp", both_, "roads"});
    // The slash at the end must not leave the group without a name.
    auto map = OpenDatasets({folder + "/"}, "")->FocusMap();
    ASSERT_EQ(map->LayerCount(), 1);
    auto group = QueryInterface<IGroupLayer>(map->Layer(0));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->Name(), "survey");
    EXPECT_EQ(group->Count(), 2);
}

struct OpenFailure {
    const char* name;
    // Builds the broken source in the test's own folder when the test runs, since its path is not
    // known when the cases are listed.
    std::function<std::string(const ScratchFolder&)> make; // gives the path
    const char* reason;
};

void PrintTo(const OpenFailure& c, std::ostream* os) {
    *os << c.name;
}

class DatasetThatCannotBeOpened : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(DatasetThatCannotBeOpened, RaisesDatasetOpenErrorNamingThePathAndTheReason) {
    ScratchFolder folder;
    const std::string good = FromGeoJson(folder, "good.geojson", "GeoJSON", Collection({kPoint}));
    const std::string bad = GetParam().make(folder);
    try {
        // The good dataset comes first, so this also shows that one bad path fails the whole call
        // and that the error names that path and not the first.
        OpenDatasets({good, bad}, "");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kDatasetOpenError);
        EXPECT_NE(e.Description().find("'" + bad + "'"), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find(GetParam().reason), std::string::npos) << e.Description();
    }
}

INSTANTIATE_TEST_SUITE_P(
    GdalMapDocument, DatasetThatCannotBeOpened,
    ::testing::Values(
        OpenFailure{"MissingPath", [](const ScratchFolder& f) { return f.Path("gone.shp"); },
                    "No such file or directory"},
        OpenFailure{"EmptyFile", [](const ScratchFolder& f) { return f.Write("empty.shp", ""); },
                    "not recognized as a supported file format"},
        OpenFailure{"ShapefileWithoutItsIndex",
                    [](const ScratchFolder& f) {
                        const std::string shp =
                            FromGeoJson(f, "lone.shp", "ESRI Shapefile", Collection({kPoint}));
                        // Without the .shx file GDAL cannot find the records, and the missing file
                        // should be named in the reason.
                        std::filesystem::remove(f.Path("lone.shx"));
                        return shp;
                    },
                    ".shx"},
        OpenFailure{"FolderWithoutData",
                    [](const ScratchFolder& f) {
                        // The folder exists and is not empty, so the reason is its content and not
                        // a missing path.
                        std::filesystem::create_directory(f.Path("bare"));
                        f.Write("bare/notes.txt", "nothing here\n");
                        return f.Path("bare");
                    },
                    "not recognized as a supported file format"},
        OpenFailure{"VirtualDatasetWithoutLayers",
                    [](const ScratchFolder& f) {
                        // A valid virtual dataset that GDAL opens but that declares no layer, so
                        // the refusal has to come from a check after opening.
                        return f.Write("blank.vrt", "<OGRVRTDataSource></OGRVRTDataSource>");
                    },
                    "has no layers"}),
    [](const auto& test) { return std::string(test.param.name); });

// The names and feature counts of the map's feature layers, and the first feature's first
// vertex of each, one line a layer.
std::string Layers(IMap& map) {
    std::string text;
    std::vector<std::shared_ptr<ILayer>> layers;
    for (int32_t i = 0; i < map.LayerCount(); ++i) {
        if (auto group = QueryInterface<IGroupLayer>(map.Layer(i))) {
            for (int32_t j = 0; j < group->Count(); ++j) {
                layers.push_back(group->Layer(j));
            }
        } else {
            layers.push_back(map.Layer(i));
        }
    }
    for (const auto& layer : layers) {
        auto features = QueryInterface<IFeatureLayer>(layer)->FeatureClass();
        auto cursor = features->Search(nullptr, false);
        int count = 0;
        std::string first;
        // Reads to the end even though only the first shape is shown. The count needs it, and an
        // error at a later feature gets out to the caller.
        while (auto feature = cursor->NextFeature()) {
            if (count++ == 0) {
                auto shape = feature->Shape();
                std::optional<PointZM> point;
                // Points have their own interface. Other shapes, multipoints among them, give
                // their first vertex, and a shape without vertices leaves point unset and shows as
                // "none".
                if (auto single = QueryInterface<IPoint>(shape)) {
                    point = PointZM{single->X(), single->Y(), 0, 0};
                } else if (auto points = QueryInterface<IPointCollection>(shape);
                           points && points->PointCount() > 0) {
                    point = points->Point(0);
                }
                // The cast cuts off the decimals and does not round: 1224514.4 shows as 1224514.
                first = point ? std::to_string(static_cast<int>(point->X)) + " " +
                                    std::to_string(static_cast<int>(point->Y))
                              : "none";
            }
        }
        text += layer->Name() + " (" + std::to_string(features->ShapeType()) + ") " +
                std::to_string(count) + " from " + first + "\n";
    }
    return text;
}

// Gives the error's description, or a text that no expected message contains, so that a call that
// goes through fails the caller's search and shows why. Exceptions of other types pass through to
// the test framework.
std::string Refusal(const std::function<void()>& open) {
    try {
        open();
    } catch (const Error& e) {
        return e.Description();
    }
    return "not refused";
}

class SourceOptions : public ::testing::Test {
protected:
    ScratchFolder folder_;
};

TEST_F(SourceOptions, OpenOptionsGoToEveryDatasetAndOneNoDriverTakesIsRefused) {
    const std::string csv = folder_.Write("wells.csv", "name,lon,lat\na,10,50\nb,11,51\n");
    const std::string gpkg =
        FromGeoJson(folder_, "roads.gpkg", "GPKG", Collection({kLine}), {"-nln", "roads"});
    GdalSourceOptions options;
    // Without these the CSV file would be a table without points, so the coordinates in the result
    // prove that they arrived.
    options.openOptions = {"X_POSSIBLE_NAMES=lon", "Y_POSSIBLE_NAMES=lat"};
    // The GeoPackage's driver takes neither, and ignores them.
    EXPECT_EQ(Layers(*OpenDatasets({csv, gpkg}, "", options)->FocusMap()),
              "wells (1) 2 from 10 50\n"
              "roads (3) 1 from 0 0\n");

    // One letter short of the real name. An option counts as wrong only if no dataset's driver
    // knows it, so both files are opened again.
    options.openOptions = {"X_POSSIBLE_NAME=lon"};
    const std::string refusal = Refusal([&] { OpenDatasets({csv, gpkg}, "", options); });
    EXPECT_NE(refusal.find("No dataset's driver takes the open option 'X_POSSIBLE_NAME'"),
              std::string::npos)
        << refusal;
    // The message lists what the CSV driver does take, which leads the user to the right spelling.
    EXPECT_NE(refusal.find("the CSV driver of '" + csv + "' takes "), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("X_POSSIBLE_NAMES"), std::string::npos) << refusal;
}

TEST_F(SourceOptions, TheStatementsResultIsTheMapsOneLayerReadOnEveryHandle) {
    const std::string gpkg = FromGeoJson(folder_, "wells.gpkg", "GPKG",
                                         Collection({kPoint, kPoint, kPoint}), {"-nln", "wells"});
    GdalSourceOptions options;
    // Three wells have the fids 1 to 3, so two are left. The layer is called SELECT, which is
    // GDAL's name for the result and not the table's.
    options.sql = "SELECT * FROM wells WHERE fid > 1";
    options.dialect = "SQLITE";
    auto map = OpenDatasets({gpkg}, "", options)->FocusMap();
    EXPECT_EQ(Layers(*map), "SELECT (1) 2 from 500000 4649776\n");
    // Two cursors at once: the second runs the statement on a dataset of its own.
    auto features = QueryInterface<IFeatureLayer>(map->Layer(0))->FeatureClass();
    auto first = features->Search(nullptr, false);
    auto second = features->Search(nullptr, false);
    // Leaves the first cursor halfway while the second reads both its features to the end. On a
    // shared result they would use up each other's features.
    EXPECT_TRUE(first->NextFeature());
    EXPECT_TRUE(second->NextFeature());
    EXPECT_TRUE(second->NextFeature());
    EXPECT_FALSE(second->NextFeature());

    // An unknown table makes the statement fail on opening, and the error must carry both the path
    // and the database's own reason.
    options.sql = "SELECT * FROM nowhere";
    const std::string refusal = Refusal([&] { OpenDatasets({gpkg}, "", options); });
    EXPECT_NE(refusal.find("The SQL statement is refused by '" + gpkg + "': "), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("nowhere"), std::string::npos) << refusal;
}

TEST_F(SourceOptions, TheSpatialFilterKeepsWhatMeetsTheBoxTakenIntoEachLayersReference) {
    // Points a degree apart near 10°E 50°N, stored in Web Mercator.
    std::vector<std::string> points;
    for (int i = 0; i < 5; ++i) {
        points.push_back(R"({"type":"Feature","properties":{},"geometry":{"type":"Point",)"
                         R"("coordinates":[)" +
                         std::to_string(10 + i) + ",50]}}");
    }
    // The points are given in degrees and converted on writing, so a box in degrees matches
    // nothing unless it is converted too.
    const std::string gpkg =
        FromGeoJson(folder_, "grid.gpkg", "GPKG", Collection(points),
                    {"-nln", "grid", "-s_srs", "EPSG:4326", "-t_srs", "EPSG:3857"});
    GdalSourceOptions options;
    // The longitudes run from 10 to 14, and 10.5 to 12.5 keeps 11 and 12. The first is shown in
    // metres: 11 * 111319.49 = 1224514.
    options.spatialFilter = SpatialFilterBox{10.5, 49, 12.5, 51, "EPSG:4326"};
    EXPECT_EQ(Layers(*OpenDatasets({gpkg}, "", options)->FocusMap()),
              "grid (1) 2 from 1224514 6446275\n");
    // Without a reference the box is in the layer's own: metres.
    options.spatialFilter = SpatialFilterBox{1.2e6, 6.4e6, 1.3e6, 6.5e6, ""};
    // The points at 10, 11 and 12 degrees lie at 1113195, 1224514 and 1335834 metres, so a box
    // from 1200000 to 1300000 keeps only the middle one.
    EXPECT_EQ(Layers(*OpenDatasets({gpkg}, "", options)->FocusMap()),
              "grid (1) 1 from 1224514 6446275\n");
    // The box itself is well formed, so only its unknown reference can be the cause of the
    // refusal.
    options.spatialFilter = SpatialFilterBox{0, 0, 1, 1, "EPSG:999999"};
    const std::string refusal = Refusal([&] { OpenDatasets({gpkg}, "", options); });
    EXPECT_NE(refusal.find("The spatial filter's reference"), std::string::npos) << refusal;
}

TEST_F(SourceOptions, EachGeometryColumnIsALayerOrTheOneNamed) {
    // GDAL's CSV driver takes columns starting with _WKT as geometries and puts geom_ before their
    // names, which explains the double underscore in geom__WKTarea.
    const std::string csv =
        folder_.Write("sites.csv", "_WKTarea,_WKTcentre,name\n"
                                   "\"POLYGON((0 0,2 0,2 2,0 2,0 0))\",\"POINT(1 1)\",a\n"
                                   "\"POLYGON((10 0,12 0,12 2,10 0))\",\"POINT(11 1)\",b\n");
    // The first geometry column's layer keeps the table's name, and the second adds its column in
    // brackets to stay distinct.
    EXPECT_EQ(Layers(*OpenDatasets({csv}, "")->FocusMap()),
              "sites (4) 2 from 0 0\n"
              "sites(geom__WKTcentre) (1) 2 from 1 1\n");
    GdalSourceOptions options;
    // Column names match whatever their case. With one column chosen there is nothing to tell
    // apart, so the layer has the plain name.
    options.geometryField = "GEOM__WKTCENTRE";
    EXPECT_EQ(Layers(*OpenDatasets({csv}, "", options)->FocusMap()), "sites (1) 2 from 1 1\n");
    options.geometryField = "middle";
    const std::string refusal = Refusal([&] { OpenDatasets({csv}, "", options); });
    // The message names both columns in full, the first one too, so that the user can pick either.
    EXPECT_NE(refusal.find("No layer has a geometry column named 'middle'; the geometry columns "
                           "are sites(geom__WKTarea), sites(geom__WKTcentre)"),
              std::string::npos)
        << refusal;
}

// Points, a multipoint, a line, a polygon and a feature without a shape, in a GeoJSON file and in
// a GeoPackage whose geometry column declares no kind.
class MixedKinds : public ::testing::TestWithParam<const char*> {
protected:
    std::string Mixed() {
        // The values of n run from 1 to 5 in this order: point, line, polygon, multipoint, no
        // shape. The expectations below rely on it.
        const std::string features =
            Collection({kPoint, kLine,
                        R"({"type":"Feature","properties":{"n":3},"geometry":{"type":"Polygon",)"
                        R"("coordinates":[[[0,0],[4,0],[4,4],[0,0]]]}})",
                        R"({"type":"Feature","properties":{"n":4},"geometry":{"type":"MultiPoint",)"
                        R"("coordinates":[[1,1],[2,2]]}})",
                        R"({"type":"Feature","properties":{"n":5},"geometry":null})"});
        // The parameter is the driver's name and also chooses the file's extension.
        const std::string driver = GetParam();
        return FromGeoJson(folder_, driver == "GPKG" ? "mixed.gpkg" : "mixed.geojson", driver,
                           features, {"-nln", "mixed", "-nlt", "GEOMETRY"});
    }
    ScratchFolder folder_;
};

TEST_P(MixedKinds, AreALayerForEachKindEachReadingItsOwn) {
    auto map = OpenDatasets({Mixed()}, "")->FocusMap();
    // The point and the multipoint share one layer, which is why its type is 2, multipoint, and
    // its count 2. The feature without a shape is in none of the three.
    EXPECT_EQ(Layers(*map), "mixed Point (2) 2 from 500000 4649776\n"
                            "mixed LineString (3) 1 from 0 0\n"
                            "mixed Polygon (4) 1 from 0 0\n");
    auto group = QueryInterface<IGroupLayer>(map->Layer(0));
    ASSERT_TRUE(group);
    // The read that found the kinds counted them.
    auto points = QueryInterface<IFeatureLayer>(group->Layer(0))->FeatureClass();
    EXPECT_EQ(points->FeatureCount(nullptr), 2);
    QueryFilter filter;
    filter.SetWhereClause("n > 1");
    // The known count holds for the whole layer only. With a filter it is not known without a
    // read.
    EXPECT_EQ(points->FeatureCount(&filter), -1);
    // Of the point layer's n = 1 and n = 4 only the latter matches. The line and the polygon also
    // have n > 1, so a result of 3 would mean that the kinds were not kept apart.
    EXPECT_EQ(QueryInterface<GdalFeatureClass>(points)->CountWhere("n > 1"), 1);
}

TEST_P(MixedKinds, NamedWithItsKindAreNotReadBeforeAndOtherwiseAsTheyAre) {
    GdalSourceOptions options;
    // Named in the opposite order to the one expected: the layers come in the dataset's order of
    // kinds.
    options.layerNames = {"mixed Polygon", "mixed Point"};
    auto named = OpenDatasets({Mixed()}, "", options)->FocusMap();
    // The type is 1 here and not 2: without a read beforehand nothing tells of the multipoint, yet
    // it is still read as one of the two features.
    EXPECT_EQ(Layers(*named), "mixed Point (1) 2 from 500000 4649776\n"
                              "mixed Polygon (4) 1 from 0 0\n");
    auto group = QueryInterface<IGroupLayer>(named->Layer(0));
    // No read has counted the polygons, so the number is not known.
    EXPECT_EQ(QueryInterface<IFeatureLayer>(group->Layer(1))->FeatureClass()->FeatureCount(nullptr),
              -1);
    // Not named, it is read as it is, as of its first shape's kind, and fails at another.
    options.layerNames.emplace();
    auto unnamed = OpenDatasets({Mixed()}, "", options)->FocusMap();
    auto layer = QueryInterface<IFeatureLayer>(unnamed->Layer(0));
    // A single layer and no group, as nothing was split.
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->Name(), "mixed");
    EXPECT_EQ(layer->FeatureClass()->ShapeType(), geometry_type::kPoint);
    // Opening succeeds, and the error comes only while Layers walks the features and meets the
    // line after the point.
    const std::string refusal = Refusal([&] { Layers(*unnamed); });
    EXPECT_NE(refusal.find("holds shapes of several kinds: feature "), std::string::npos)
        << refusal;
    // The message gives the layer names that would work, in the form used for layerNames above.
    EXPECT_NE(refusal.find(" is a LINESTRING where its first shape was a Point; export each kind "
                           "as a layer of its own, named 'mixed Point', 'mixed LineString'"),
              std::string::npos)
        << refusal;
}

// Runs both tests on each format, since the two files must lead to the same layers.
INSTANTIATE_TEST_SUITE_P(GdalMapDocument, MixedKinds, ::testing::Values("GeoJSON", "GPKG"));

} // namespace
} // namespace tarnwick::gdal
