// The command's action over a project: its texts and picture, the enabled rule as the project
// changes, and the dialog a trigger opens.

#include "HostFixture.h"
#include "QgisTestData.h"
#include "dialog/FrmExportDialog.h"

#include <QDialog>
#include <qgslayertree.h>
#include <qgsrasterlayer.h>

namespace tarnwick::qgis::testing {
namespace {

// Adds to the host fixture a way to place a memory layer anywhere in the layer tree, and a reading
// of the enabled state that first lets pending events through.
class CommandActionTest : public QgisHost {
protected:
    QgsVectorLayer* Add(const std::string& uri, const std::string& name,
                        QgsLayerTreeGroup* parent = nullptr) {
        // The project takes ownership of the layer, so the pointer returned is good until the
        // layer is removed or the project is cleared.
        auto* layer = MemoryLayer(uri, name, {}).release();
        // With false the project does not put the layer into the tree by itself. The next line
        // does so in the wanted group; otherwise the layer would stand in the tree twice.
        project->addMapLayer(layer, false);
        (parent != nullptr ? parent : project->layerTreeRoot())->addLayer(layer);
        return layer;
    }
    bool Enabled() {
        // The action hears of project changes through the event loop, so without this the state
        // read could be the one before the change.
        ProcessEvents();
        return action->Action()->isEnabled();
    }
};

TEST_F(CommandActionTest, CarriesTheCommandsTextsAndPicture) {
    CreateAction();
    QAction* made = action->Action();
    EXPECT_EQ(made->text(), "Export Features Properties to File");
    EXPECT_EQ(made->toolTip(), "Export Features Properties to File");
    EXPECT_EQ(made->objectName(), "ExportFeaturesToFile");
    EXPECT_EQ(made->parent(), mainWindow.get());
    EXPECT_FALSE(made->icon().isNull());
}

// One project goes through a chain of changes, and each check rests on the layers left by the
// steps before it. Layers at the top and directly in a top-level group count; those in a group
// within a group do not.
TEST_F(CommandActionTest, EnabledFollowsTheLayersOfTheProject) {
    CreateAction();
    EXPECT_FALSE(Enabled()) << "an empty project";

    ScratchFolder folder;
    const std::string dem = folder.Path("dem.tif");
    RunTool("gdal_create", {"-of", "GTiff", "-outsize", "2", "2", "-a_srs", "EPSG:4326", "-a_ullr",
                            "0", "1", "1", "0", dem});
    auto* raster = new QgsRasterLayer(QString::fromStdString(dem), "dem", "gdal");
    // Added without the second argument, the raster gets its place in the layer tree from the
    // project.
    project->addMapLayer(raster);
    Add("None", "owners");
    QgsLayerTreeGroup* group = project->layerTreeRoot()->addGroup("Cadastre");
    QgsLayerTreeGroup* nested = group->addGroup("Archive");
    Add("Polygon?crs=EPSG:4326", "old parcels", nested);
    EXPECT_FALSE(Enabled()) << "a raster, a table and polygons in a nested group";

    QgsVectorLayer* parcels = Add("Polygon?crs=EPSG:4326", "parcels", group);
    EXPECT_TRUE(Enabled()) << "polygons in a top-level group";
    // The project deletes the layer, so parcels must not be used after this line.
    project->removeMapLayer(parcels);
    EXPECT_FALSE(Enabled()) << "the polygons removed";

    Add("LineString?crs=EPSG:32632", "roads");
    EXPECT_TRUE(Enabled()) << "a line layer in another reference";
    // The roads were added last at the top level, so their node is the last child of the root.
    QgsLayerTreeNode* roadsNode = project->layerTreeRoot()->children().back();
    // A node is moved by placing a copy and removing the original. The copy goes in first, so that
    // the layer is at no moment without a node in the tree.
    QgsLayerTreeNode* moved = roadsNode->clone();
    nested->addChildNode(moved);
    project->layerTreeRoot()->removeChildNode(roadsNode);
    EXPECT_FALSE(Enabled()) << "the line layer moved into the nested group";

    const std::string saved = folder.Path("saved.qgs");
    // Gives the project to be saved a layer that counts, since the roads now lie in the nested
    // group. The disabled state after clear() and the enabled one after read() then both come from
    // a real change.
    Add("Point?crs=EPSG:4326", "wells");
    ASSERT_TRUE(project->write(QString::fromStdString(saved)));
    project->clear();
    EXPECT_FALSE(Enabled()) << "the project cleared";
    ASSERT_TRUE(project->read(QString::fromStdString(saved)));
    EXPECT_TRUE(Enabled()) << "the saved project read";
    EXPECT_EQ(boxes.str(), "") << "no error box";
}

TEST_F(CommandActionTest, TriggerOpensTheDialogModelessOwnedByTheMainWindow) {
    // The layers are spread over the top level, a group and a group inside it, so that the lists
    // below show which depth is reached: "archived wells" is missing from them.
    QgsLayerTreeGroup* group = project->layerTreeRoot()->addGroup("network");
    Add("Point?crs=EPSG:4326", "wells");
    Add("MultiPoint?crs=EPSG:4326", "sensors", group);
    Add("LineString?crs=EPSG:4326", "pipes", group);
    Add("Point?crs=EPSG:4326", "archived wells", group->addGroup("Archive"));
    Add("Polygon?crs=EPSG:4326", "parcels");
    CreateAction();
    mainWindow->show();
    action->Action()->trigger();

    auto* view = mainWindow->findChild<QDialog*>("FrmExportDialog");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->isModal());
    EXPECT_EQ(view->parentWidget(), mainWindow.get());

    FrmExportDialog& dialog = ExportDialogInstance();
    // Kind 0 is points, 1 lines and 2 polygons. The multipoint layer "sensors" is listed with the
    // points.
    const std::vector<std::pair<int, std::vector<std::string>>> lists{
        {0, {"sensors", "wells"}}, {1, {"pipes"}}, {2, {"parcels"}}};
    for (const auto& [kind, names] : lists) {
        dialog.ClickLayerType(kind);
        EXPECT_EQ(dialog.CboPolygonLayer.items, names) << "layer kind " << kind;
    }
    // The loop ended on kind 2, so item 0 is "parcels". That layer was made without fields, which
    // leaves FID as the one identifier on offer.
    dialog.ChooseLayerItem(0);
    EXPECT_EQ(dialog.CboIdentifierField.items, std::vector<std::string>{"FID"});
    EXPECT_FALSE(dialog.OptSelectedFeatures.enabled) << "nothing is selected";

    dialog.CmdCancel_Click();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(boxes.str(), "");
}

} // namespace
} // namespace tarnwick::qgis::testing
