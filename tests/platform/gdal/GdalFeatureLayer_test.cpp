/*
 * Checks selections made by attribute filter on a feature layer, using a GeoPackage of four towns
 * that is built anew for each test. A test sets a where clause on the layer, then reads the result
 * back through the selection set's count and its search cursor. The clause lives on as state of
 * the layer, so the order of the calls within a test matters.
 */
#include "GdalTestData.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureCursor.h"
#include "platform/gdal/GdalFeatureLayer.h"

#include <gtest/gtest.h>

namespace tarnwick::gdal {
namespace {

using testing::Collection;
using testing::FromGeoJson;
using testing::OpenOnlyLayer;
using testing::ScratchFolder;

// The name goes into the JSON unescaped, so it must hold no quote or backslash. The number is
// written without quotes, which lets filters compare it as a number.
std::string Town(const std::string& name, int people) {
    return R"({"type":"Feature","properties":{"name":")" + name + R"(","people":)" +
           std::to_string(people) + R"(},"geometry":{"type":"Point","coordinates":[1,2]}})";
}

// The names of the features a selection cursor gives, in order.
std::vector<std::string> Names(const std::shared_ptr<ICursor>& rows) {
    auto cursor = QueryInterface<IFeatureCursor>(rows);
    EXPECT_TRUE(cursor);
    std::vector<std::string> names;
    while (auto feature = cursor->NextFeature()) {
        // Index 0 is the object id, so the name, the first property, is at 1.
        names.push_back(std::get<std::string>(feature->Value(1)));
    }
    return names;
}

class GdalFeatureLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        layer_ = OpenOnlyLayer(FromGeoJson(folder_, "towns.gpkg", "GPKG",
                                           Collection({Town("Aston", 900), Town("Brill", 12000),
                                                       Town("Cole", 40), Town("Dunmore", 7000)}),
                                           {"-nln", "towns"}));
    }

    ScratchFolder folder_;
    std::shared_ptr<GdalFeatureLayer> layer_;
};

TEST_F(GdalFeatureLayerTest, SelectsTheFeaturesThatPassTheAttributeFilter) {
    layer_->SetSelectionWhere("people > 500");
    auto selection = layer_->SelectionSet();
    EXPECT_EQ(selection->Count(), 3);
    EXPECT_EQ(Names(selection->Search(nullptr, false)),
              (std::vector<std::string>{"Aston", "Brill", "Dunmore"}));

    // The second filter works within the selection: of Aston, Brill and Dunmore it drops Aston,
    // which has no "r".
    QueryFilter narrower;
    narrower.SetWhereClause("name LIKE '%r%'");
    EXPECT_EQ(Names(selection->Search(&narrower, false)),
              (std::vector<std::string>{"Brill", "Dunmore"}));
}

TEST_F(GdalFeatureLayerTest, HasAnEmptySelectionUntilOneIsMadeOrAfterItIsCleared) {
    EXPECT_EQ(layer_->SelectionSet()->Count(), 0);
    EXPECT_TRUE(Names(layer_->SelectionSet()->Search(nullptr, false)).empty());

    layer_->SetSelectionWhere("people < 100");
    EXPECT_EQ(layer_->SelectionSet()->Count(), 1);
    // An empty clause clears the selection; it does not select all four towns.
    layer_->SetSelectionWhere("");
    EXPECT_EQ(layer_->SelectionSet()->Count(), 0);
    EXPECT_TRUE(Names(layer_->SelectionSet()->Search(nullptr, false)).empty());
}

TEST_F(GdalFeatureLayerTest,
       RaisesGdalsMessageNamingTheLayerForAnInvalidFilterAndKeepsTheSelection) {
    // Selects one town (Cole, 40) first, so that a selection kept after the failure can be told
    // from an empty one.
    layer_->SetSelectionWhere("people < 100");
    try {
        layer_->SetSelectionWhere("people >>> 3");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kMapDataError);
        EXPECT_NE(e.Description().find("layer 'towns'"), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find("people >>> 3"), std::string::npos) << e.Description();
        EXPECT_NE(e.Description().find("syntax error"), std::string::npos) << e.Description();
    }
    EXPECT_EQ(layer_->SelectionWhere(), "people < 100");
    EXPECT_EQ(layer_->SelectionSet()->Count(), 1);
}

TEST_F(GdalFeatureLayerTest, KeepsTheSelectableFlagAndTheLayersName) {
    EXPECT_EQ(layer_->Name(), "towns");
    EXPECT_TRUE(layer_->Selectable());
    layer_->SetSelectable(false);
    EXPECT_FALSE(layer_->Selectable());
}

} // namespace
} // namespace tarnwick::gdal
