// The map over a project built in the test: the layer tree's top-level nodes, groups and their
// members, kinds of layers, and the project's reference.

#include "QgisTestData.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/IFeatureCursor.h"
#include "platform/IGeometry.h"
#include "platform/ILayer.h"
#include "platform/qgis/QgisApplication.h"
#include "platform/qgis/QgisMap.h"

#include <gtest/gtest.h>
#include <qgslayertree.h>
#include <qgsrasterlayer.h>

namespace tarnwick::qgis {
namespace {

using testing::MemoryLayer;
using testing::RunTool;
using testing::ScratchFolder;

// What the map shows of a layer: "name" and its kind, members of groups in brackets.
std::string Describe(const std::shared_ptr<ILayer>& layer) {
    std::string text = layer->Name();
    // The group question comes before the feature layer question, and members go through this same
    // function, so a group inside a group shows as nested brackets.
    if (auto group = QueryInterface<IGroupLayer>(layer)) {
        text += " [";
        for (int32_t i = 0; i < group->Count(); ++i) {
            text += (i == 0 ? "" : ", ") + Describe(group->Layer(i));
        }
        return text + "]";
    }
    if (auto feature = QueryInterface<IFeatureLayer>(layer)) {
        auto featureClass = feature->FeatureClass();
        return text + ":" + (featureClass ? std::to_string(featureClass->ShapeType()) : "lost");
    }
    return text + ":other";
}

// Joins the top-level nodes with "; " in the map's order, so one string comparison checks names,
// kinds, order and nesting together. A map without layers gives an empty string.
std::string Describe(IMap& map) {
    std::string text;
    for (int32_t i = 0; i < map.LayerCount(); ++i) {
        text += (i == 0 ? "" : "; ") + Describe(map.Layer(i));
    }
    return text;
}

TEST(QgisMap, ShowsTopLevelNodesGroupsAsGroupLayersAndOtherKindsAsPlainLayers) {
    ScratchFolder folder;
    const std::string dem = folder.Path("dem.tif");
    RunTool("gdal_create", {"-of", "GTiff", "-outsize", "2", "2", "-bands", "1", "-a_srs",
                            "EPSG:4326", "-a_ullr", "0", "1", "1", "0", dem});
    QgsProject project;
    // release() hands over a raw pointer because the project takes ownership in addMapLayer below.
    // The pointers stay usable here for building the tree, as long as the project keeps the
    // layers.
    auto* wells = MemoryLayer("Point?crs=EPSG:4326", "wells", {{"Point (1 2)"}}).release();
    auto* parcels = MemoryLayer("MultiPolygon?crs=EPSG:4326", "parcels", {}).release();
    auto* old = MemoryLayer("Polygon?crs=EPSG:4326", "old parcels", {}).release();
    auto* owners = MemoryLayer("None", "owners", {}).release();
    auto* roads = MemoryLayer("MultiLineString?crs=EPSG:3857", "roads", {}).release();
    // The file does not exist, so this layer is invalid. It stands for a layer whose source has
    // gone, which the map must still list.
    auto* lost =
        new QgsVectorLayer(QString::fromStdString(folder.Path("missing.gpkg")), "lost", "ogr");
    auto* raster = new QgsRasterLayer(QString::fromStdString(dem), "dem", "gdal");
    ASSERT_TRUE(raster->isValid());
    // The casts give the braced list a single element type, which the loop needs because vector
    // and raster layer pointers differ.
    for (QgsMapLayer* layer : {static_cast<QgsMapLayer*>(wells), static_cast<QgsMapLayer*>(parcels),
                               static_cast<QgsMapLayer*>(old), static_cast<QgsMapLayer*>(owners),
                               static_cast<QgsMapLayer*>(roads), static_cast<QgsMapLayer*>(lost),
                               static_cast<QgsMapLayer*>(raster)}) {
        // False keeps the layer out of the project's layer tree. The tree is built by hand below,
        // and adding the layers here as well would list them twice.
        project.addMapLayer(layer, false);
    }
    QgsLayerTree* root = project.layerTreeRoot();
    root->addLayer(wells);
    QgsLayerTreeGroup* cadastre = root->addGroup("Cadastre");
    cadastre->addLayer(parcels);
    cadastre->addGroup("Archive")->addLayer(old);
    cadastre->addLayer(owners);
    root->addLayer(raster);
    root->addLayer(roads);
    root->addLayer(lost);

    QgisMap map(project);
    // Both the table without geometry and the raster come out as "other", while the invalid layer
    // is still a feature layer, only without a class.
    EXPECT_EQ(Describe(map),
              "wells:1; Cadastre [parcels:4, Archive [old parcels:4], owners:other]; "
              "dem:other; roads:3; lost:lost");
    try {
        // The map has five top-level nodes with indices 0 to 4, so 5 is the first index past the
        // end. The members of Cadastre do not count.
        map.Layer(5);
        ADD_FAILURE() << "no error for a layer past the end";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kSubscriptOutOfRange);
    }
    // Index 4 is the lost layer. It still has to answer for its selection, with an empty set,
    // although it has no class.
    auto lostLayer = QueryInterface<IFeatureSelection>(map.Layer(4));
    ASSERT_TRUE(lostLayer);
    EXPECT_EQ(lostLayer->SelectionSet()->Count(), 0);

    // The map follows the project.
    project.removeMapLayer(wells);
    // The same map object is described again after the project changed, so neither its list of
    // nodes nor their names may be kept from the first call. The pointer wells must not be used
    // from here on, since the project deletes a layer it removes.
    cadastre->setName("Land");
    EXPECT_EQ(Describe(map), "Land [parcels:4, Archive [old parcels:4], owners:other]; "
                             "dem:other; roads:3; lost:lost");
}

TEST(QgisMap, ReferenceIsTheProjectsAndLayersInItShareIt) {
    QgsProject project;
    project.setCrs(QgsCoordinateReferenceSystem("EPSG:3857"));
    auto* same = MemoryLayer("Point?crs=EPSG:3857", "same", {{"Point (1 2)"}}).release();
    auto* other = MemoryLayer("Point?crs=EPSG:4326", "other", {{"Point (1 2)"}}).release();
    // The layers panel puts the layer added last on top.
    project.addMapLayer(other);
    // Added last, so this layer has index 0 in the map and the other one index 1, which the checks
    // below rely on.
    project.addMapLayer(same);
    QgisApplication application(project, 42);
    EXPECT_EQ(application.hWnd(), 42);
    auto map = QueryInterface<IMxDocument>(application.Document())->FocusMap();
    auto reference = map->SpatialReference();
    ASSERT_TRUE(reference);
    EXPECT_NE(reference->Definition().find("ID[\"EPSG\",3857]"), std::string::npos);

    // Takes the reference from the first feature's shape, not from the layer. This is why both
    // layers are made with one point: without a feature there would be no shape to ask.
    auto shapeReference = [&](int32_t index) {
        auto layer = QueryInterface<IFeatureLayer>(map->Layer(index));
        return layer->FeatureClass()
            ->Search(nullptr, false)
            ->NextFeature()
            ->Shape()
            ->SpatialReference();
    };
    // Compares pointers, not definitions: a layer in the project's reference must hand out the
    // very object the map does, so that callers can compare references cheaply.
    EXPECT_EQ(shapeReference(0), reference);
    ASSERT_TRUE(shapeReference(1));
    EXPECT_NE(shapeReference(1), reference);
    EXPECT_NE(shapeReference(1)->Definition().find("ID[\"EPSG\",4326]"), std::string::npos);

    // A default-made reference system is invalid, and the map must then answer null instead of an
    // empty reference object.
    project.setCrs(QgsCoordinateReferenceSystem());
    EXPECT_FALSE(map->SpatialReference());
}

// A layer or group named after its connection, a source carrying a key: the map model's names and
// its messages show every secret masked, and a masked name still finds its layer's class.
TEST(QgisMap, NamesAndMessagesShowEverySecretMasked) {
    QgsProject project;
    // The password stands both in the source and in the layer's name, so a leak through either one
    // would show in the checks.
    auto* parcels = MemoryLayer("Polygon?crs=EPSG:4326&field=code:string&password=hunter2",
                                "PG:dbname=gis user=ann password=hunter2", {})
                        .release();
    auto* table = MemoryLayer("None", "/vsis3/b/t.csv?AWS_SECRET_ACCESS_KEY=hunter2", {}).release();
    project.addMapLayer(parcels, false);
    project.addMapLayer(table, false);
    QgsLayerTreeGroup* group = project.layerTreeRoot()->addGroup("postgresql://ann:hunter2@db/gis");
    group->addLayer(parcels);
    group->addLayer(table);

    QgisMap map(project);
    // Only the secret parts give way to ***; user, host and path stay readable. The kinds behind
    // the names are unchanged: 4 for the polygons, other for the table.
    EXPECT_EQ(Describe(map), "postgresql://ann:***@db/gis [PG:dbname=gis user=ann password=***:4, "
                             "/vsis3/b/t.csv?AWS_SECRET_ACCESS_KEY=***:other]");
    auto layer = QueryInterface<IFeatureLayer>(QueryInterface<IGroupLayer>(map.Layer(0))->Layer(0));
    ASSERT_TRUE(layer);
    auto featureClass = layer->FeatureClass();
    // Asking a second time must give the same class object, although the name the map shows
    // differs from the name QGIS holds.
    EXPECT_EQ(layer->FeatureClass(), featureClass) << "the masked name still describes the layer";
    QueryFilter filter;
    // The doubled equals sign cannot be parsed, which forces an error whose message has to name
    // the layer.
    filter.SetWhereClause("code = = '1'");
    try {
        featureClass->FeatureCount(&filter);
        ADD_FAILURE() << "a filter QGIS cannot parse was taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.Description().find("hunter2"), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find("layer 'PG:dbname=gis user=ann password=***' ("),
                  std::string::npos)
            << e.Description();
    }
}

} // namespace
} // namespace tarnwick::qgis
