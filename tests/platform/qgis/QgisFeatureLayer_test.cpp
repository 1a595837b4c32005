// Feature layers over vector layers: searches with expressions, QGIS's selection as the
// selection set, the selectable flag saved with the project, and layers leaving the project.

#include "QgisTestData.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/IFeatureCursor.h"
#include "platform/qgis/QgisFeature.h"
#include "platform/qgis/QgisFeatureLayer.h"

#include <gtest/gtest.h>
#include <qgsvectordataprovider.h>

namespace tarnwick::qgis {
namespace {

using testing::MemoryFeature;
using testing::MemoryLayer;

// Points numbered n = 1..count, feature ids 1..count.
std::unique_ptr<QgsVectorLayer> Numbered(int count) {
    std::vector<MemoryFeature> features;
    for (int n = 1; n <= count; ++n) {
        features.push_back({"Point (" + std::to_string(n) + " 0)", {QVariant(n)}});
    }
    return MemoryLayer("Point?crs=EPSG:4326&field=n:integer", "numbered", features);
}

// Reads the cursor to its end. Column 0 is the object ID, and std::get throws if it is not stored
// as int64_t.
std::vector<int64_t> Ids(IFeatureCursor& cursor) {
    std::vector<int64_t> ids;
    while (auto feature = cursor.NextFeature()) {
        ids.push_back(std::get<int64_t>(feature->Value(0)));
    }
    return ids;
}

// The filter is gone when this returns, so the cursor must work without going back to it. A broken
// expression is raised here by Search, before any feature is read.
std::shared_ptr<IFeatureCursor> SearchWhere(IFeatureClass& featureClass, const std::string& where) {
    QueryFilter filter;
    filter.SetWhereClause(where);
    return featureClass.Search(&filter, false);
}

TEST(QgisFeatureLayer, SearchesTakeExpressionsAndSeeEditsInProgress) {
    auto layer = Numbered(6);
    QgisFeatureLayer featureLayer(*layer);
    auto featureClass = featureLayer.FeatureClass();
    EXPECT_EQ(Ids(*SearchWhere(*featureClass, "")), (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Ids(*SearchWhere(*featureClass, "n > 2 AND n % 2 = 0")),
              (std::vector<int64_t>{4, 6}));
    QueryFilter filter;
    filter.SetWhereClause("n <= 2");
    EXPECT_EQ(featureClass->FeatureCount(&filter), 2);
    EXPECT_EQ(featureClass->FeatureCount(nullptr), 6);
    try {
        SearchWhere(*featureClass, "n >");
        ADD_FAILURE() << "no error for a broken expression";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kMapDataError);
        EXPECT_NE(e.Description().find("'n >' of layer 'numbered'"), std::string::npos)
            << e.Description();
    }

    // The class is kept between calls, so callers may compare pointers to learn whether the
    // layer's fields have changed.
    EXPECT_EQ(featureLayer.FeatureClass(), featureClass) << "the same class while the layer stays";
    ASSERT_TRUE(layer->startEditing());
    ASSERT_TRUE(layer->addAttribute(QgsField("note", QVariant::String)));
    auto changed = featureLayer.FeatureClass();
    EXPECT_NE(changed, featureClass);
    // The object ID is field 0 and n is field 1, so the added field is 2, even though it exists
    // only in the edit buffer so far.
    EXPECT_EQ(changed->Fields()->FindField("note"), 2);
    // Deleted in the edit buffer and not yet in the provider, yet the search must already leave it
    // out.
    ASSERT_TRUE(layer->deleteFeature(2));
    EXPECT_EQ(Ids(*SearchWhere(*featureLayer.FeatureClass(), "")),
              (std::vector<int64_t>{1, 3, 4, 5, 6}));
    layer->rollBack();
}

TEST(QgisFeatureLayer, SelectionSetIsTheSelectionWhenTakenInOrderOfIds) {
    // More features than one batch of the cursor, and selected ids that no longer exist.
    auto layer = Numbered(1500);
    // Selects the 500 multiples of 3 up to 1500. The five multiples of 300 are deleted below, so
    // 495 ids are expected from the search.
    QgsFeatureIds selected;
    std::vector<int64_t> expected;
    for (int64_t id = 1500; id >= 1; --id) {
        if (id % 3 == 0) {
            selected.insert(id);
            if (id % 100 != 0) {
                // The loop counts down, so inserting at the front leaves the expected ids in
                // ascending order.
                expected.insert(expected.begin(), id);
            }
        }
    }
    layer->selectByIds(selected);
    QgsFeatureIds gone;
    for (int64_t id = 300; id <= 1500; id += 300) {
        gone.insert(id);
    }
    // Deleted through the provider and not through the layer, so the selection still holds the
    // five ids when the set is taken.
    ASSERT_TRUE(layer->dataProvider()->deleteFeatures(gone));
    QgisFeatureLayer featureLayer(*layer);
    auto set = featureLayer.SelectionSet();
    // Cleared after the set was taken: the set must keep its own ids, while a set taken from now
    // on is empty.
    layer->removeSelection();
    // The count is of selected ids, so it includes the five whose features no longer exist. The
    // search below skips those.
    EXPECT_EQ(set->Count(), 500);
    EXPECT_EQ(featureLayer.SelectionSet()->Count(), 0);

    auto all = QueryInterface<IFeatureCursor>(set->Search(nullptr, false));
    ASSERT_TRUE(all);
    EXPECT_EQ(Ids(*all), expected);

    QueryFilter filter;
    filter.SetWhereClause("n < 10 OR n > 1490");
    auto some = QueryInterface<IFeatureCursor>(set->Search(&filter, false));
    // The filter narrows the set and does not search the whole layer: 1 and 2 match but were not
    // selected, and 1500 was selected but has been deleted.
    EXPECT_EQ(Ids(*some), (std::vector<int64_t>{3, 6, 9, 1491, 1494, 1497}));
}

TEST(QgisFeatureLayer, SelectableFlagIsSavedWithTheProject) {
    testing::ScratchFolder folder;
    const std::string path = folder.Path("flag.qgs");
    {
        QgsProject project;
        // The project takes ownership in addMapLayer, so the unique_ptr has to let go first.
        auto* layer = Numbered(1).release();
        project.addMapLayer(layer);
        QgisFeatureLayer featureLayer(*layer);
        EXPECT_TRUE(featureLayer.Selectable());
        // Must come before the project is written, since the file is the only thing that carries
        // the flag over to the second project.
        featureLayer.SetSelectable(false);
        EXPECT_FALSE(featureLayer.Selectable());
        ASSERT_TRUE(project.write(QString::fromStdString(path)));
    }
    QgsProject reread;
    ASSERT_TRUE(reread.read(QString::fromStdString(path)));
    auto layers = reread.mapLayersByName("numbered");
    ASSERT_EQ(layers.size(), 1);
    // A new feature layer over the layer just read, so the flag can only have come from the
    // project file.
    EXPECT_FALSE(QgisFeatureLayer(*qobject_cast<QgsVectorLayer*>(layers.front())).Selectable());
}

TEST(QgisFeatureLayer, LayerLeavingTheProjectLosesItsClassButOpenCursorsGoOn) {
    QgsProject project;
    auto* layer = Numbered(3).release();
    project.addMapLayer(layer);
    QgisFeatureLayer featureLayer(*layer);
    auto featureClass = featureLayer.FeatureClass();
    auto cursor = featureClass->Search(nullptr, false);
    // One feature is read before the layer goes, so the cursor is part way through and must still
    // give 2 and 3.
    ASSERT_TRUE(cursor->NextFeature());
    // This deletes the layer, so the raw pointer must not be used below. The feature layer still
    // answers with its name, but has no class and is not selectable.
    project.removeMapLayer(layer);

    EXPECT_EQ(featureLayer.Name(), "numbered");
    EXPECT_FALSE(featureLayer.FeatureClass());
    EXPECT_FALSE(featureLayer.Selectable());
    EXPECT_EQ(Ids(*cursor), (std::vector<int64_t>{2, 3}));
    try {
        // The class pointer obtained earlier stays valid as an object, but a new search through it
        // raises an error, unlike the cursor that was already open.
        featureClass->Search(nullptr, false);
        ADD_FAILURE() << "no error for a layer that has gone";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kMapDataError);
        EXPECT_NE(e.Description().find("no longer in the project"), std::string::npos)
            << e.Description();
    }
}

} // namespace
} // namespace tarnwick::qgis
