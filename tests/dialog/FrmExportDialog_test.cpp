/*
 * Works the export dialog as a user would, with a fake window system and maps held in memory.
 * Opening it sorts the focus map's layers into three kinds and lists one kind. Choosing a layer
 * makes it current and fills the two field lists, and Export hands the dialog to the writer of the
 * option that is on. Unloading resets the controls, but the dialog object and its current layer
 * live on, which several tests rely on.
 */
#include "command/Mod_PublicFunctions.h"
#include "dialog/FrmExportDialog.h"
#include "tests/support/Fakes.h"
#include "tests/support/MapFixtures.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
using memory::FieldDef;
using memory::MakeFeatureLayer;
using memory::MakeGroup;
namespace gt = geometry_type;
namespace ft = field_type;

class ExportDialog : public ::testing::Test {
protected:
    // Both globals are set before the dialog is shown, because loading reads the focus map at once
    // and showing needs the application for the owner.
    void Open(std::vector<std::shared_ptr<ILayer>> layers) {
        fixture = memory::MakeMapApplication(std::move(layers));
        gApplication() = fixture.application;
        gFocusMap() = fixture.map;
        ShowOwnedModeless(dialog);
    }
    // Finds the entry by its exact text and chooses it by index, as a click in the list would. A
    // missing name is recorded as a failure without stopping the test, and -1 is returned.
    int Choose(const std::string& name) {
        for (size_t i = 0; i < dialog.CboPolygonLayer.items.size(); ++i) {
            if (dialog.CboPolygonLayer.items[i] == name) {
                dialog.ChooseLayerItem(static_cast<int32_t>(i));
                return static_cast<int>(i);
            }
        }
        ADD_FAILURE() << name << " is not listed";
        return -1;
    }
    // Members are destroyed in reverse order, so the dialog goes first and still finds the
    // platform and the map in place.
    FakePlatform platform;
    memory::MemoryMapFixture fixture;
    FrmExportDialog dialog;
};

TEST_F(ExportDialog, ControlsHaveTheirCaptionsAndPlaces) {
    EXPECT_EQ(dialog.opExport[2].caption, "TabDelimitedText.txt ");
    EXPECT_EQ(dialog.CmdExport.caption, "&Export");
    EXPECT_TRUE(dialog.CmdExport.isDefault);
    EXPECT_TRUE(dialog.CmdCancel.isCancel);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(dialog.LstFields.rect, (TwipsRect{1560, 240, 3135, 2760}));
    EXPECT_EQ(dialog.Frame4.rect, (TwipsRect{120, 5400, 4815, 1695}));
    EXPECT_EQ(dialog.AllControls().size(), 23u);
    EXPECT_STREQ(kExportDialogCaption, "Export Features  Properties");
}

// Kind 1, polylines, is the one on at first, so the point and polygon layers are loaded but not
// listed. No layer is chosen yet, hence the empty text and field lists.
TEST_F(ExportDialog, FirstOpeningListsPolylineLayersWithAllFeaturesAndWorkbookOn) {
    Open({Layer("Wells", gt::kPoint), Layer("Roads", gt::kPolyline), Layer("Lakes", gt::kPolygon)});
    EXPECT_TRUE(dialog.opLayerType[1].value);
    EXPECT_TRUE(dialog.OptAllFeatures.value);
    EXPECT_FALSE(dialog.OptSelectedFeatures.value);
    EXPECT_TRUE(dialog.opExport[0].value);
    EXPECT_EQ(dialog.CboPolygonLayer.items, std::vector<std::string>{"Roads"});
    EXPECT_EQ(dialog.CboPolygonLayer.text, "");
    EXPECT_TRUE(dialog.CboIdentifierField.items.empty());
    EXPECT_EQ(dialog.LstFields.ListCount(), 0);
    EXPECT_EQ(dialog.CurrentLayer, nullptr);
}

// Multipoints count as points and keep map order, so Multi comes before Well. The multipatch and
// the rasters land in no list, and TooDeep is lost because the walk enters G but not the group
// inside it.
TEST_F(ExportDialog, LoadSortsLayersByKindOneGroupLevelDeep) {
    Open({Layer("Multi", gt::kMultipoint), Layer("Patch", gt::kMultiPatch), Raster("Image"),
          MakeGroup("G", {Layer("InGroup", gt::kPolygon), Raster("R"),
                          MakeGroup("H", {Layer("TooDeep", gt::kPolygon)})}),
          Layer("Well", gt::kPoint)});
    ASSERT_EQ(dialog.PointLayers.size(), 2u);
    EXPECT_EQ(dialog.PointLayers[0]->Name(), "Multi");
    EXPECT_EQ(dialog.PointLayers[1]->Name(), "Well");
    EXPECT_TRUE(dialog.PolylineLayers.empty());
    ASSERT_EQ(dialog.PolygonLayers.size(), 1u);
    EXPECT_EQ(dialog.PolygonLayers[0]->Name(), "InGroup");
}

TEST_F(ExportDialog, MapWithoutFeatureLayersGivesEmptyLists) {
    Open({Raster("A")});
    for (int kind = 0; kind < 3; ++kind) {
        dialog.ClickLayerType(kind);
        EXPECT_TRUE(dialog.CboPolygonLayer.items.empty());
    }
}

// The combo and the list get the same five entries. Geometry, blob and GUID fields are left out,
// and a field shows its alias where it has one, so NAME appears as "Parcel name". The first entry
// also becomes the identifier, but no list row is selected.
TEST_F(ExportDialog, ChoosingALayerListsAliasesOfListableFieldsAndPicksTheFirst) {
    auto parcels = MakeFeatureLayer("Parcels", gt::kPolygon,
                                    {{"OBJECTID", ft::kOID},
                                     {"Shape", ft::kGeometry},
                                     {"NAME", ft::kString, "Parcel name"},
                                     {"Photo", ft::kBlob},
                                     {"AREA_HA", ft::kDouble},
                                     {"Code", ft::kSmallInteger},
                                     {"Guid", ft::kGUID},
                                     {"Built", ft::kDate}});
    Open({parcels});
    dialog.ClickLayerType(2);
    Choose("Parcels");
    const std::vector<std::string> expected{"OBJECTID", "Parcel name", "AREA_HA", "Code", "Built"};
    EXPECT_EQ(dialog.CurrentLayer, parcels);
    EXPECT_EQ(dialog.CboIdentifierField.items, expected);
    EXPECT_EQ(dialog.LstFields.items, expected);
    EXPECT_EQ(dialog.CboIdentifierField.text, "OBJECTID");
    EXPECT_EQ(dialog.LstFields.selected, std::vector<bool>(5, false));
    // The layer has no selected features, so the option cannot be clicked.
    EXPECT_FALSE(dialog.OptSelectedFeatures.enabled);
}

// Geometry and raster fields are both left out, so there is no first entry to pick and the text is
// empty.
TEST_F(ExportDialog, LayerWithoutListableFieldsGivesEmptyListsAndText) {
    Open(
        {MakeFeatureLayer("Blobs", gt::kPolyline, {{"Shape", ft::kGeometry}, {"B", ft::kRaster}})});
    Choose("Blobs");
    EXPECT_TRUE(dialog.CboIdentifierField.items.empty());
    EXPECT_EQ(dialog.CboIdentifierField.text, "");
}

TEST_F(ExportDialog, SelectedFeaturesFollowsTheChosenLayersSelectionButKeepsItsValue) {
    auto selected = Layer("WithSelection", gt::kPolyline);
    selected->Data()->AddFeature({int32_t{1}}, nullptr);
    // One feature was added above, so index 0 selects it and the layer has a selection.
    selected->Select({0});
    auto plain = Layer("Plain", gt::kPolyline);
    Open({selected, plain});

    Choose("WithSelection");
    EXPECT_TRUE(dialog.OptSelectedFeatures.enabled);
    dialog.ClickSelectedFeatures();
    Choose("Plain");
    EXPECT_FALSE(dialog.OptSelectedFeatures.enabled);
    EXPECT_TRUE(dialog.OptSelectedFeatures.value) << "a disabled option stays on";
}

// The combo lists only the polyline layer, yet the choice is resolved by name over the whole map,
// where the point layer comes first.
TEST_F(ExportDialog, FirstMatchOfTheNameBecomesCurrentEvenOfAnotherKind) {
    auto pointRoads = Layer("Roads", gt::kPoint);
    auto lineRoads = Layer("Roads", gt::kPolyline);
    Open({pointRoads, lineRoads});
    Choose("Roads");
    EXPECT_EQ(dialog.CurrentLayer, pointRoads);
}

// The field lists belong to a chosen entry and are emptied with it. The current layer is not, so
// it can be of a kind that is no longer listed.
TEST_F(ExportDialog, SwitchingKindEmptiesFieldListsAndKeepsTheCurrentLayer) {
    auto roads = Layer("Roads", gt::kPolyline);
    Open({roads, Layer("Wells", gt::kPoint)});
    Choose("Roads");
    dialog.ClickLayerType(0);
    EXPECT_EQ(dialog.CboPolygonLayer.items, std::vector<std::string>{"Wells"});
    EXPECT_TRUE(dialog.CboIdentifierField.items.empty());
    EXPECT_EQ(dialog.LstFields.ListCount(), 0);
    EXPECT_EQ(dialog.CurrentLayer, roads);
}

// Typed text, even a full layer name, does not count as a choice; only picking an entry does. The
// identifier takes free text, whether or not a field has that name.
TEST_F(ExportDialog, TypingALayerNameChoosesNothingAndTypingTheIdentifierChangesItsText) {
    Open({Layer("Roads", gt::kPolyline)});
    dialog.TypeLayerText("Roads");
    EXPECT_EQ(dialog.CurrentLayer, nullptr);
    dialog.TypeIdentifierText("CUSTOM");
    EXPECT_EQ(dialog.CboIdentifierField.text, "CUSTOM");
}

TEST_F(ExportDialog, ReopeningRebuildsListsResetsControlsAndKeepsTheCurrentLayer) {
    auto roads = Layer("Roads", gt::kPolyline);
    Open({roads, Layer("Wells", gt::kPoint)});
    Choose("Roads");
    dialog.SetCheck(dialog.ChkArea, true);
    dialog.ClickExportOption(2);
    // Leaves the kind on points before closing, so that finding polylines on afterwards proves a
    // reset and not a leftover.
    dialog.ClickLayerType(0);
    dialog.CmdCancel_Click();
    EXPECT_FALSE(dialog.Loaded());

    // Added while the window is unloaded: it can only appear if loading walks the map again.
    fixture.map->AddLayer(Layer("Streams", gt::kPolyline));
    ShowOwnedModeless(dialog);
    EXPECT_EQ(dialog.CboPolygonLayer.items, (std::vector<std::string>{"Roads", "Streams"}));
    EXPECT_EQ(dialog.ChkArea.value, 0);
    EXPECT_TRUE(dialog.opExport[0].value);
    EXPECT_FALSE(dialog.opExport[2].value);
    EXPECT_TRUE(dialog.opLayerType[1].value);
    EXPECT_EQ(dialog.CurrentLayer, roads);
}

TEST_F(ExportDialog, CloseBoxUnloadsTheWindow) {
    Open({});
    // Closes through the window system, as the close box does, and not through the Cancel button.
    platform.windows->Close(platform.windows->windows.begin()->first);
    EXPECT_FALSE(dialog.Loaded());
}

// Good is sorted in before Broken raises the error, so its list has one entry. The rest of loading
// is skipped: the default option is not set and the combo not filled. The window is still shown.
TEST_F(ExportDialog, ErrorInLoadShowsItsBoxAndLeavesTheLayerComboEmpty) {
    auto broken = Layer("Broken", gt::kPolyline);
    broken->LoseFeatureClass();
    Open({Layer("Good", gt::kPolyline), broken});
    ASSERT_EQ(platform.messageBox->shown.size(), 1u);
    EXPECT_EQ(platform.messageBox->shown[0].title, "Prj_Tarnwick2Xl");
    EXPECT_EQ(dialog.PolylineLayers.size(), 1u);
    EXPECT_FALSE(dialog.OptAllFeatures.value);
    EXPECT_TRUE(dialog.CboPolygonLayer.items.empty());
    EXPECT_TRUE(dialog.Shown());
}

// The layer walk of the dialog has the same 16-bit limit as the lookup by name, and rasters count
// towards it although they are not listed.
TEST_F(ExportDialog, LayerWalkPastTheSixteenBitBoundIsAnOverflow) {
    Open(std::vector<std::shared_ptr<ILayer>>(32769, Raster("r")));
    ASSERT_EQ(platform.messageBox->shown.size(), 1u);
    EXPECT_EQ(platform.messageBox->shown[0].prompt, "Overflow");
}

TEST_F(ExportDialog, ExportRunsTheWriterOfTheFirstOptionOn) {
    Open({});
    std::string ran;
    dialog.SetWriters({[&](FrmExportDialog&) { ran += "excel "; },
                       [&](FrmExportDialog&) { ran += "xml "; },
                       [&](FrmExportDialog&) { ran += "text "; }});
    // No option has been clicked yet, so this runs option 0, which loading turned on.
    dialog.CmdExport_Click();
    dialog.ClickExportOption(1);
    dialog.CmdExport_Click();
    dialog.ClickExportOption(2);
    dialog.CmdExport_Click();
    EXPECT_EQ(ran, "excel xml text ");
    EXPECT_TRUE(dialog.Shown()) << "the dialog stays open";
}

} // namespace
} // namespace tarnwick
