/*
 * Drives the export dialog through ChooseLayerAsUser over a map held in memory, and reads the
 * dialog's controls to see what was clicked. The fixture sets the application, captures the map
 * context and shows the dialog, in that order, before a test starts.
 */
#include "command/Mod_PublicFunctions.h"
#include "hosts/desktop/ScriptedChoice.h"
#include "tests/support/Fakes.h"
#include "tests/support/MapFixtures.h"

#include <gtest/gtest.h>

namespace tarnwick::desktop {
namespace {

using namespace tarnwick::testing;
namespace gt = geometry_type;

class ScriptedChoiceTest : public ::testing::Test {
protected:
    ScriptedChoiceTest() {
        // Lakes lies inside a group and Roads at the top, so the tests reach a layer in either
        // place.
        fixture = memory::MakeMapApplication(
            {Layer("Roads", gt::kPolyline),
             memory::MakeGroup("Water", {Layer("Lakes", gt::kPolygon)})});
        gApplication() = fixture.application;
        CaptureMapContext();
        ShowOwnedModeless(dialog);
    }
    // Members are destroyed in reverse order, so the platform and the map outlive the dialog.
    FakePlatform platform;
    memory::MemoryMapFixture fixture;
    FrmExportDialog dialog;
};

TEST_F(ScriptedChoiceTest, ClicksTheKindTheLayerIsListedUnderThenTheLayer) {
    ASSERT_TRUE(ChooseLayerAsUser(dialog, "Lakes"));
    EXPECT_TRUE(dialog.opLayerType[2].value);
    EXPECT_EQ(dialog.CboPolygonLayer.text, "Lakes");
    ASSERT_NE(dialog.CurrentLayer, nullptr);
    EXPECT_EQ(dialog.CurrentLayer->Name(), "Lakes");
    EXPECT_EQ(dialog.CboIdentifierField.text, "OBJECTID");
}

TEST_F(ScriptedChoiceTest, ALayerNoKindListsClicksNothing) {
    // This choice succeeds and leaves a state behind; the two refused ones must not disturb it,
    // which the last two checks confirm.
    ASSERT_TRUE(ChooseLayerAsUser(dialog, "Roads"));
    EXPECT_FALSE(ChooseLayerAsUser(dialog, "Water")) << "a group is no feature layer";
    EXPECT_FALSE(ChooseLayerAsUser(dialog, "roads")) << "the list's names, letter for letter";
    EXPECT_TRUE(dialog.opLayerType[1].value);
    EXPECT_EQ(dialog.CurrentLayer->Name(), "Roads");
}

} // namespace
} // namespace tarnwick::desktop
