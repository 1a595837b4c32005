/*
 * Runs the toolbar command against maps built in memory, from creation through its enabled state
 * to a click, and then the factory that creates it. OnCreate puts the application into
 * gApplication(). Enabled starts from there and walks the focus map, while OnClick fills
 * gDocument() and gFocusMap() before it shows the shared dialog. Errors end in message boxes,
 * which the fake platform records, so the tests tell failures apart by the title of the box.
 */
#include "command/ClassFactory.h"
#include "command/ClsTarnwickProp2Xl.h"
#include "command/Mod_PublicFunctions.h"
#include "dialog/FrmExportDialog.h"
#include "platform/Error.h"
#include "tests/support/Fakes.h"
#include "tests/support/MapFixtures.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
using memory::MakeGroup;
namespace gt = geometry_type;

// Layers come from a function, so they are built when the test body calls it and not when the
// cases are registered.
struct EnabledCase {
    const char* name;
    std::function<std::vector<std::shared_ptr<ILayer>>()> layers;
    bool enabled;
};

// gtest finds this by argument lookup and prints the case name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const EnabledCase& c, std::ostream* os) {
    *os << c.name;
}

class EnabledRule : public ::testing::TestWithParam<EnabledCase> {};

// Enabled answers false both for an unsuitable map and after an error. The empty box list is what
// proves that a false came from the walk itself.
TEST_P(EnabledRule, AnswersFromAFreshWalkOfTheFocusMap) {
    FakePlatform platform;
    auto fixture = memory::MakeMapApplication(GetParam().layers());
    ClsTarnwickProp2Xl command;
    command.OnCreate(fixture.application);
    EXPECT_EQ(command.Enabled(), GetParam().enabled);
    EXPECT_TRUE(platform.messageBox->shown.empty());
}

// A multipoint layer at the top or a polyline inside one group is enough to enable the command.
// Rasters and multipatches are not, and a layer two groups down is not reached. The last argument
// turns the case name into the test suffix, so names may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Maps, EnabledRule,
    ::testing::Values(
        EnabledCase{"NoLayers", [] { return std::vector<std::shared_ptr<ILayer>>{}; }, false},
        EnabledCase{"OnlyRasters",
                    [] {
                        return std::vector<std::shared_ptr<ILayer>>{Raster("a"), Raster("b")};
                    },
                    false},
        EnabledCase{
            "OnlyMultipatch",
            [] { return std::vector<std::shared_ptr<ILayer>>{Layer("m", gt::kMultiPatch)}; },
            false},
        EnabledCase{
            "MultipointAlone",
            [] { return std::vector<std::shared_ptr<ILayer>>{Layer("m", gt::kMultipoint)}; }, true},
        EnabledCase{"RasterThenPolylineInAGroup",
                    [] {
                        return std::vector<std::shared_ptr<ILayer>>{
                            MakeGroup("g", {Raster("r"), Layer("l", gt::kPolyline)})};
                    },
                    true},
        EnabledCase{"PolygonTwoGroupsDeep",
                    [] {
                        return std::vector<std::shared_ptr<ILayer>>{
                            MakeGroup("g", {MakeGroup("h", {Layer("p", gt::kPolygon)})})};
                    },
                    false}),
    [](const auto& param) { return std::string(param.param.name); });

// The command is only constructed here: these members answer without OnCreate and without an
// application.
TEST(Command, ConstantMembers) {
    ClsTarnwickProp2Xl command;
    EXPECT_FALSE(command.Checked());
    EXPECT_EQ(command.Name(), "ExportFeaturesToFile");
    EXPECT_EQ(command.Caption(), "Export Features Properties to File");
    EXPECT_EQ(command.Tooltip(), "Export Features Properties to File");
    EXPECT_EQ(command.Message(), "Export Features Properties to File");
    EXPECT_EQ(command.HelpFile(), "");
    EXPECT_EQ(command.HelpContextID(), 0);
    EXPECT_EQ(command.Category(), "ArcGIS Tools");
}

TEST(Command, BitmapIsAHandleOfTheLoadedPicture) {
    ClsTarnwickProp2Xl command;
    const int32_t handle = command.Bitmap();
    EXPECT_NE(handle, 0);
    EXPECT_FALSE(PictureBytes(handle).empty());
}

TEST(Command, EnabledBeforeOnCreateShowsItsBoxOnceWhileTheErrorPersists) {
    FakePlatform platform;
    // Cleared explicitly, so that the first calls meet no application whatever ran before.
    gApplication() = nullptr;
    ClsTarnwickProp2Xl command;
    EXPECT_FALSE(command.Enabled());
    EXPECT_FALSE(command.Enabled());
    ASSERT_EQ(platform.messageBox->shown.size(), 1u);
    EXPECT_EQ(platform.messageBox->shown[0].title, "ICommand_Enabled");
    EXPECT_EQ(platform.messageBox->shown[0].prompt,
              "Object variable or With block variable not set");

    // A successful answer ends the run of failures. The two calls above gave one box between them,
    // and the failure below gives the second, so the count ends at 2.
    auto fixture = memory::MakeMapApplication({Layer("p", gt::kPoint)});
    command.OnCreate(fixture.application);
    EXPECT_TRUE(command.Enabled());
    gApplication() = nullptr;
    EXPECT_FALSE(command.Enabled());
    EXPECT_EQ(platform.messageBox->shown.size(), 2u) << "a new spell of the error is shown again";
}

TEST(Command, FeatureLayerWithoutDataMakesEnabledFalseWithItsBox) {
    FakePlatform platform;
    auto broken = Layer("b", gt::kPoint);
    // The layer stays in the map but its data is gone, so the walk fails on it; the error becomes
    // a false with a box and not an exception.
    broken->LoseFeatureClass();
    auto fixture = memory::MakeMapApplication({broken});
    ClsTarnwickProp2Xl command;
    command.OnCreate(fixture.application);
    EXPECT_FALSE(command.Enabled());
    EXPECT_EQ(platform.messageBox->shown.at(0).title, "ICommand_Enabled");
}

TEST(Command, OnCreateWithAHookThatIsNoApplicationKeepsThePreviousOne) {
    FakePlatform platform;
    auto fixture = memory::MakeMapApplication({});
    ClsTarnwickProp2Xl command;
    command.OnCreate(fixture.application);
    // A raster layer stands for any object of the wrong type. The failed call must leave the
    // stored application as it was.
    command.OnCreate(std::make_shared<memory::MemoryRasterLayer>("not an application"));
    EXPECT_EQ(gApplication(), fixture.application);
    EXPECT_EQ(platform.messageBox->shown.at(0).title, "ICommand_OnCreate");
}

TEST(Command, OnClickCapturesTheContextAndShowsTheOneDialog) {
    FakePlatform platform;
    auto fixture = memory::MakeMapApplication({Layer("Roads", gt::kPolyline)});
    ClsTarnwickProp2Xl command;
    command.OnCreate(fixture.application);
    command.OnClick();

    EXPECT_EQ(gDocument(), fixture.document);
    EXPECT_EQ(gFocusMap(), fixture.map);
    FrmExportDialog& dialog = ExportDialogInstance();
    EXPECT_TRUE(dialog.Shown());
    EXPECT_EQ(dialog.CboPolygonLayer.items, std::vector<std::string>{"Roads"});

    // A second click with another focus map: captured again, the open dialog unchanged.
    auto other = memory::MakeMapApplication({Layer("Rivers", gt::kPolyline)});
    // This changes the document only, so gFocusMap() can follow only if the click captures it
    // again.
    fixture.document->SetFocusMap(other.map);
    command.OnClick();
    EXPECT_EQ(gFocusMap(), other.map);
    EXPECT_EQ(dialog.CboPolygonLayer.items, std::vector<std::string>{"Roads"});
    // Two clicks share one window: it is created once and shown twice, and its list still holds
    // the first map's layer.
    EXPECT_EQ(platform.windows->created, 1);
    EXPECT_EQ(platform.windows->windows.begin()->second.showCount, 2);
    // The dialog instance outlives this test, so its window is unloaded while the fake platform
    // still exists.
    dialog.Unload();
}

TEST(Command, OnClickWithADocumentThatIsNoMapDocumentShowsItsBox) {
    FakePlatform platform;
    auto application = std::make_shared<memory::MemoryApplication>(
        std::make_shared<memory::MemoryOtherDocument>());
    ClsTarnwickProp2Xl command;
    command.OnCreate(application);
    command.OnClick();
    EXPECT_EQ(platform.messageBox->shown.at(0).title, "ICommand_OnClick");
}

TEST(ClassFactory, CreatesByProgIdOrClsidAndTellsWhenTheLibraryMayUnload) {
    // The block below limits the life of both objects: the library may unload before they exist,
    // must stay while they are held, and may unload again once they are destroyed.
    EXPECT_TRUE(DllCanUnloadNow());
    {
        auto byProgId = CreateObject("Project1.ClsTarnwickProp2Xl");
        auto byClsid = CreateObject("{5b443cf5-e5e1-4daf-90b2-89da781aec8f}");
        EXPECT_EQ(byProgId->Name(), "ExportFeaturesToFile");
        EXPECT_NE(byClsid, nullptr);
        EXPECT_FALSE(DllCanUnloadNow());
    }
    EXPECT_TRUE(DllCanUnloadNow());
    EXPECT_THROW(CreateObject("Project1.Other"), Error);
}

} // namespace
} // namespace tarnwick
