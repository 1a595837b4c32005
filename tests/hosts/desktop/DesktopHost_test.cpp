#include "command/Identity.h"
#include "dialog/FrmExportDialog.h"
#include "hosts/desktop/DesktopHost.h"
#include "hosts/desktop/ScriptedChoice.h"
#include "hosts/qtview/ExportDialogView.h"
#include "tests/hosts/desktop/DesktopTestData.h"
#include "tests/support/Fakes.h"
#include "tests/support/ScopedEnv.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

namespace tarnwick::desktop {
namespace {

using namespace tarnwick::desktop::testing;
using tarnwick::testing::FakeCommonDialog;
using tarnwick::testing::FakeMessageBox;
using tarnwick::testing::FakeRecorder;

// Read in binary so that files can be compared byte for byte. A file that cannot be opened gives
// an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The three columns of the table of contents: name, kind, and number of selected features.
QStringList Row(const QTreeWidgetItem& item) {
    return {item.text(0), item.text(1), item.text(2)};
}

// Holds the session and what it is given from outside. Members are destroyed in reverse order, so
// the session goes first, while the fakes its hooks refer to and the folder with its datasets are
// still there.
class DesktopHostTest : public ::testing::Test {
protected:
    // A session over the datasets, with the boxes, the Save As answer, the recorder and the
    // opening of workbooks faked.
    int Start(std::vector<std::string> datasets, bool openDialog = false, std::string srs = "") {
        DesktopOptions options;
        options.datasets = std::move(datasets);
        options.openDialog = openDialog;
        options.srs = std::move(srs);
        DesktopHooks hooks;
        // The session gets the fixture's own objects, and the same ones at each request, so a test
        // can set an answer beforehand and read afterwards what was shown or reported.
        hooks.adjustPlatform = [this](PlatformServices& services) {
            services.messageBox = messages;
            services.createCommonDialog = [this] { return saveAs; };
            services.createCallStackRecorder = [this] { return recorder; };
        };
        hooks.openWorkbook = [this](const std::string& path) { opened.push_back(path); };
        // Stored before it is started, so Window() can be used after a failed start too; several
        // tests look at a window that was never shown.
        session = std::make_unique<DesktopSession>(options, hooks);
        const int status = session->Start();
        if (ExportDialogExists()) {
            // The dialog outlives sessions; give it this one's Save As answer.
            ExportDialogInstance().CmnDlgSaveFile = saveAs;
        }
        return status;
    }
    DesktopMainWindow& Window() { return *session->MainWindow(); }
    // Takes top-level entries only, not layers inside a group. The result is null when the entry's
    // layer is not a GDAL feature layer, so callers check it first.
    std::shared_ptr<gdal::GdalFeatureLayer> FeatureLayer(int topLevelIndex) {
        QTreeWidgetItem* item = Window().Contents().topLevelItem(topLevelIndex);
        return std::dynamic_pointer_cast<gdal::GdalFeatureLayer>(Window().Layers().LayerOf(item));
    }
    // Finds the dialog's window among Qt's top-level widgets. The dialog may exist from an earlier
    // session without being loaded, so that is asked first, and a view that is no longer attached
    // is passed over. Null means that no dialog is open.
    qt::ExportDialogView* DialogView() {
        if (!ExportDialogExists() || !ExportDialogInstance().Loaded()) {
            return nullptr;
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* view = dynamic_cast<qt::ExportDialogView*>(window);
                view && view->Attached()) {
                return view;
            }
        }
        return nullptr;
    }

    ScratchFolder folder;
    std::shared_ptr<FakeMessageBox> messages = std::make_shared<FakeMessageBox>();
    std::shared_ptr<FakeCommonDialog> saveAs = std::make_shared<FakeCommonDialog>();
    std::shared_ptr<FakeRecorder> recorder = std::make_shared<FakeRecorder>();
    // Paths handed to the hook in place of a spreadsheet program, in the order they came.
    std::vector<std::string> opened;
    std::unique_ptr<DesktopSession> session;
};

// Started from the application menu, with no dataset: an empty map, the command disabled until
// File > Open has brought a layer, and the files opened kept for Open Recent.
TEST_F(DesktopHostTest, StartedEmptyItOpensDatasetsFromItsFileMenu) {
    tarnwick::testing::ScopedEnv config("XDG_CONFIG_HOME", folder.Path("config").c_str());
    ASSERT_EQ(Start({}), kExitDone);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Window().windowTitle().toStdString(), "tarnwick2xl-desktop");
    EXPECT_EQ(Window().Contents().topLevelItemCount(), 0);
    EXPECT_FALSE(Window().Command().Action().isEnabled());
    EXPECT_FALSE(Window().RecentMenu().isEnabled());

    const std::string roads = RoadsDataset(folder);
    const std::string network = NetworkDataset(folder);
    Window().SetFileChooser([&](QWidget*) { return std::vector<std::string>{roads, network}; });
    Window().OpenAction().trigger();
    EXPECT_EQ(Window().windowTitle().toStdString(),
              "tarnwick2xl-desktop - roads.gpkg, network.gpkg");
    EXPECT_EQ(Window().Contents().topLevelItemCount(), 2);
    EXPECT_TRUE(Window().Command().Action().isEnabled());
    EXPECT_EQ(Window().Recent().List(),
              (QStringList{QString::fromStdString(roads), QString::fromStdString(network)}));
    EXPECT_TRUE(messages->shown.empty());

    // A file that is no dataset is told in a box, and the map stays.
    const std::string text = folder.Write("notes.txt", "not a map\n");
    Window().SetFileChooser([&](QWidget*) { return std::vector<std::string>{text}; });
    Window().OpenAction().trigger();
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_NE(messages->shown[0].prompt.find("notes.txt"), std::string::npos)
        << messages->shown[0].prompt;
    EXPECT_EQ(Window().Contents().topLevelItemCount(), 2);
    EXPECT_EQ(Window().Datasets(), (std::vector<std::string>{roads, network}));

    // Cancelled: nothing changes.
    Window().SetFileChooser([](QWidget*) { return std::vector<std::string>{}; });
    Window().OpenAction().trigger();
    EXPECT_EQ(Window().Datasets(), (std::vector<std::string>{roads, network}));

    // Open Recent, in a later session: the network alone, first of the list then.
    session.reset();
    ASSERT_EQ(Start({}), kExitDone);
    QMenu& recent = Window().RecentMenu();
    emit recent.aboutToShow();
    ASSERT_TRUE(recent.isEnabled());
    QList<QAction*> entries = recent.actions();
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries[0]->text().toStdString(), roads);
    entries[1]->trigger();
    EXPECT_EQ(Window().Datasets(), std::vector<std::string>{network});
    EXPECT_TRUE(Window().Command().Action().isEnabled());
    EXPECT_EQ(Window().Recent().List(),
              (QStringList{QString::fromStdString(network), QString::fromStdString(roads)}));
}

// One good dataset does not save the start: the box names the one that failed, and the window
// stays hidden.
TEST_F(DesktopHostTest, ADatasetThatCannotBeOpenedIsToldInABoxAndGivesStatus2) {
    const std::string missing = folder.Path("missing.gpkg");
    EXPECT_EQ(Start({RoadsDataset(folder), missing}), kExitDatasetError);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].title, kHostTitle);
    EXPECT_NE(messages->shown[0].prompt.find(missing), std::string::npos)
        << messages->shown[0].prompt;
    EXPECT_FALSE(Window().isVisible());
}

TEST_F(DesktopHostTest, TheWindowTitleAndTheBoxShowAConnectionsPasswordMasked) {
    // Port 1 of the loopback refuses at once: the map cannot be opened, and says which source.
    const std::string connection = "PG:host=127.0.0.1 port=1 dbname=gis user=ann password=hunter2";
    EXPECT_EQ(Start({RoadsDataset(folder), connection}), kExitDatasetError);
    // The title names a file without its folder and a connection by its whole text, with the
    // password replaced by three asterisks. The box must mask it in the same way.
    EXPECT_EQ(Window().windowTitle().toStdString(),
              "tarnwick2xl-desktop - roads.gpkg, PG:host=127.0.0.1 port=1 dbname=gis user=ann "
              "password=***");
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_EQ(messages->shown[0].prompt.find("hunter2"), std::string::npos)
        << messages->shown[0].prompt;
    EXPECT_NE(messages->shown[0].prompt.find("password=***"), std::string::npos)
        << messages->shown[0].prompt;
}

TEST_F(DesktopHostTest, TheWindowTitleAndTheBoxMaskEveryFormOfAConnectionsPassword) {
    // The spellings libpq reads a password in, each shown masked as it is given.
    const std::vector<std::pair<std::string, std::string>> forms = {
        {"PG:host=127.0.0.1 port=1 password = hun-ter2 dbname=gis", "password = ***"},
        {"PG:host=127.0.0.1 port=1 dbname=gis password='hun ter2'", "password='***'"},
        {R"(PG:host=127.0.0.1 port=1 dbname=gis password=hun\ ter2)", "password=***"},
        {"postgresql://ann:hun%20ter2@127.0.0.1:1/gis", "ann:***@"},
        {"postgresql://ann@127.0.0.1:1/gis?passw%6Frd=hun%20ter2", "passw%6Frd=***"}};
    for (const auto& [connection, shown] : forms) {
        messages->shown.clear();
        EXPECT_EQ(Start({connection}), kExitDatasetError) << connection;
        const std::string title = Window().windowTitle().toStdString();
        EXPECT_EQ(title.find("ter2"), std::string::npos) << title;
        ASSERT_EQ(messages->shown.size(), 1u) << connection;
        EXPECT_EQ(messages->shown[0].prompt.find("ter2"), std::string::npos)
            << messages->shown[0].prompt;
        EXPECT_NE(messages->shown[0].prompt.find(shown), std::string::npos)
            << messages->shown[0].prompt;
    }
}

TEST_F(DesktopHostTest, AReferenceTakenFromPartOfANameIsRefusedWithStatus2) {
    EXPECT_EQ(Start({RoadsDataset(folder)}, false, "foo"), kExitDatasetError);
    ASSERT_EQ(messages->shown.size(), 1u);
    // rfind with position 0 can match only at the start, so the prompt must begin with this text.
    // The dataset itself is good, which leaves the reference as the only reason for status 2.
    EXPECT_EQ(messages->shown[0].prompt.rfind(
                  "The map's spatial reference 'foo' names no reference PROJ knows", 0),
              0u)
        << messages->shown[0].prompt;
    EXPECT_FALSE(Window().isVisible());
}

// Three datasets give three entries in the order they were named: a single layer stands by itself,
// a dataset with two layers becomes a group with the layers below it, and a raster is listed as
// Other. A group has no number of selected features.
TEST_F(DesktopHostTest, TableOfContentsShowsTheMapsLayersAndGroups) {
    ASSERT_EQ(Start({RoadsDataset(folder), NetworkDataset(folder), RasterDataset(folder)}),
              kExitDone);
    EXPECT_TRUE(Window().isVisible());
    QTreeWidget& contents = Window().Contents();
    ASSERT_EQ(contents.topLevelItemCount(), 3);
    EXPECT_EQ(Row(*contents.topLevelItem(0)), (QStringList{"roads", "Polyline", "0"}));
    const QTreeWidgetItem& network = *contents.topLevelItem(1);
    EXPECT_EQ(Row(network), (QStringList{"network", "Group", ""}));
    ASSERT_EQ(network.childCount(), 2);
    EXPECT_EQ(Row(*network.child(0)), (QStringList{"wells", "Point", "0"}));
    EXPECT_EQ(Row(*network.child(1)), (QStringList{"pipes", "Polyline", "0"}));
    EXPECT_EQ(contents.topLevelItem(2)->text(1), "Other");
    EXPECT_TRUE(messages->shown.empty());
}

TEST_F(DesktopHostTest, TheCommandSitsOnTheToolbarAndIsAskedAgainWhenTheMapIsReloaded) {
    const std::string image = RasterDataset(folder);
    ASSERT_EQ(Start({image}), kExitDone);
    QAction& command = Window().Command().Action();
    EXPECT_EQ(command.text(), identity::kCommandCaption);
    EXPECT_FALSE(command.icon().isNull());
    auto* tools = Window().findChild<QToolBar*>("Tools");
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->actions().contains(&command));
    EXPECT_FALSE(command.isEnabled()) << "a raster alone has nothing to export";

    // The same path, now a dataset with features.
    std::filesystem::remove(image);
    // copy_file fails when the target exists, which is why the raster is removed first. The file
    // keeps its old name, so only reading it anew can show that it now holds features.
    std::filesystem::copy_file(RoadsDataset(folder), image);
    Window().ReloadAction().trigger();
    EXPECT_TRUE(command.isEnabled());
    // The entry is named after the layer found in the file, not after the file's name.
    EXPECT_EQ(Window().Contents().topLevelItem(0)->text(0), "roads");
}

TEST_F(DesktopHostTest, ClickingTheCommandOpensTheDialogInFrontOfTheMainWindow) {
    ASSERT_EQ(Start({RoadsDataset(folder), NetworkDataset(folder)}, true), kExitDone);
    qt::ExportDialogView* view = DialogView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    // Being a child of the main window is what keeps the dialog in front of it.
    EXPECT_EQ(view->parentWidget(), &Window());
    auto* layers = qobject_cast<QComboBox*>(view->WidgetOf(ExportDialogInstance().CboPolygonLayer));
    ASSERT_NE(layers, nullptr);
    // The layer inside the group is offered beside the single one, while wells, a layer of points,
    // is not in this list.
    EXPECT_EQ(layers->count(), 2);
    EXPECT_EQ(layers->itemText(0), "roads");
    EXPECT_EQ(layers->itemText(1), "pipes");
}

TEST_F(DesktopHostTest, SelectionByAttributeShowsItsCountAndAllowsSelectedFeatures) {
    ASSERT_EQ(Start({RoadsDataset(folder)}, true), kExitDone);
    auto roads = FeatureLayer(0);
    ASSERT_NE(roads, nullptr);
    // The number must appear both in the table and in the status bar.
    Window().SelectWhere(*roads, "name LIKE 'Mill%'");
    EXPECT_EQ(Window().Contents().topLevelItem(0)->text(2), "2");
    EXPECT_EQ(Window().statusBar()->currentMessage(), "2 features selected in roads");

    // A filter that GDAL refuses is told in a box and changes nothing, so the two features stay
    // selected.
    Window().SelectWhere(*roads, "name ===");
    ASSERT_EQ(messages->shown.size(), 1u) << "GDAL's refusal is told";
    EXPECT_EQ(messages->shown[0].prompt.rfind("The filter 'name ===' is refused: ", 0), 0u)
        << messages->shown[0].prompt;
    EXPECT_NE(messages->shown[0].prompt.find("syntax error"), std::string::npos);
    EXPECT_EQ(Window().Contents().topLevelItem(0)->text(2), "2") << "the selection stays";

    // The layer is chosen while it has a selection, and that makes the option for selected
    // features available.
    ASSERT_TRUE(ChooseLayerAsUser(ExportDialogInstance(), "roads"));
    EXPECT_TRUE(ExportDialogInstance().OptSelectedFeatures.enabled);
    // An empty filter clears the selection; it does not select everything.
    Window().SelectWhere(*roads, "");
    EXPECT_EQ(Window().Contents().topLevelItem(0)->text(2), "0");
}

TEST_F(DesktopHostTest, ASavedWorkbookIsOpenedForTheUserAndOtherFilesAreNot) {
    ASSERT_EQ(Start({RoadsDataset(folder)}, true), kExitDone);
    FrmExportDialog& dialog = ExportDialogInstance();
    ASSERT_TRUE(ChooseLayerAsUser(dialog, "roads"));
    auto* exportButton = qobject_cast<QPushButton*>(DialogView()->WidgetOf(dialog.CmdExport));
    ASSERT_NE(exportButton, nullptr);

    // Set before the click, because the export asks for the file name while the click is being
    // handled.
    saveAs->answer = folder.Path("roads.xls");
    QTest::mouseClick(exportButton, Qt::LeftButton);
    // The text after << is built only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(recorder->reports.empty()) << recorder->reports.front();
    EXPECT_TRUE(std::filesystem::exists(folder.Path("roads.xls")));
    EXPECT_EQ(opened, std::vector<std::string>{folder.Path("roads.xls")});

    // A second export from the same open dialog, now as text. The file is written, but the list of
    // opened workbooks must not grow.
    dialog.ChooseLayerItem(0);
    dialog.ClickExportOption(2);
    saveAs->answer = folder.Path("roads.txt");
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_TRUE(std::filesystem::exists(folder.Path("roads.txt")));
    EXPECT_EQ(opened.size(), 1u);
}

// A well in Fiji lies outside the area of use of a European reference: exported all the same,
// and the status bar says so once the file is written.
TEST_F(DesktopHostTest, VerticesOutsideTheAreaOfUseAreToldInTheStatusBarAfterTheExport) {
    const std::string geojson = folder.Write("wells.geojson", R"({"type":"FeatureCollection",
"features":[{"type":"Feature","properties":{"code":"DE"},"geometry":{"type":"Point",
"coordinates":[10,50]}},{"type":"Feature","properties":{"code":"FJ"},"geometry":{"type":"Point",
"coordinates":[178.4,-18.1]}}]})");
    // GeoJSON coordinates are longitude and latitude, so the first well is in Germany and the
    // second in Fiji.
    RunTool("ogr2ogr", {"-q", folder.Path("wells.gpkg"), geojson, "-nln", "wells"});
    ASSERT_EQ(Start({folder.Path("wells.gpkg")}, true, "EPSG:3035"), kExitDone);
    FrmExportDialog& dialog = ExportDialogInstance();
    ASSERT_TRUE(ChooseLayerAsUser(dialog, "wells"));
    // Makes the code the ID of the features, which is why the warning can name the outlying one as
    // 'FJ'.
    dialog.ChooseIdentifierItem(1);
    dialog.ClickExportOption(2);
    saveAs->answer = folder.Path("wells.txt");
    dialog.CmdExport_Click();
    EXPECT_TRUE(recorder->reports.empty()) << recorder->reports.front();
    EXPECT_TRUE(std::filesystem::exists(folder.Path("wells.txt")));
    // Only the second of the two wells is counted. The message gives numbers and the first case,
    // not a list.
    EXPECT_EQ(Window().statusBar()->currentMessage().toStdString(),
              "Warning: 1 vertex of 1 feature lies outside the area of use of 'ETRS89-extended / "
              "LAEA Europe' and was projected all the same, less accurately; the first: feature "
              "with ID 'FJ' of layer 'wells'");
}

// Every file of every layer is an input, the one the dialog exports from or not, its sidecars
// too; whichever format is chosen, Save As onto one is refused before the overwrite question.
TEST_F(DesktopHostTest, SaveAsOntoAnInputOfTheMapFailsAndLeavesItAsItWas) {
    const std::string roads = RoadsDataset(folder);
    // Written as a shapefile so that the layer has sidecar files next to it, such as pipes.dbf.
    RunTool("ogr2ogr", {"-q", "-f", "ESRI Shapefile", folder.Path("pipes.shp"),
                        NetworkDataset(folder), "pipes"});
    ASSERT_EQ(Start({roads, folder.Path("pipes.shp")}, true), kExitDone);
    // Taken after the start, so files that opening the datasets may have made belong to the state
    // before, and a difference can come only from the attempts below.
    std::map<std::string, std::string> before;
    for (const std::string& name : folder.Names()) {
        before[name] = Bytes(folder.Path(name));
    }
    FrmExportDialog& dialog = ExportDialogInstance();
    ASSERT_TRUE(ChooseLayerAsUser(dialog, "roads"));
    // A format and a target each: the dataset being exported, the main file and a sidecar of the
    // other layer, and the log that SQLite keeps beside a GeoPackage. The formats vary to show
    // that the refusal does not depend on them.
    const std::vector<std::pair<int, std::string>> attempts{
        {0, "roads.gpkg"}, {2, "pipes.shp"}, {1, "pipes.dbf"}, {2, "roads.gpkg-wal"}};
    for (const auto& [format, name] : attempts) {
        SCOPED_TRACE(name);
        dialog.ClickExportOption(format);
        saveAs->answer = folder.Path(name);
        // Emptied for each round, so exactly one report afterwards belongs to this attempt.
        recorder->reports.clear();
        dialog.CmdExport_Click();
        ASSERT_EQ(recorder->reports.size(), 1u);
        EXPECT_NE(recorder->reports[0].find("Path/File access error: cannot write to '" +
                                            folder.Path(name) + "': it is '"),
                  std::string::npos)
            << recorder->reports[0];
        EXPECT_NE(recorder->reports[0].find("', which a dataset is read from"), std::string::npos);
    }
    EXPECT_TRUE(messages->shown.empty()) << "no one is asked to overwrite an input";
    std::map<std::string, std::string> after;
    for (const std::string& name : folder.Names()) {
        after[name] = Bytes(folder.Path(name));
    }
    // The maps hold names and contents, so a changed, missing or added file makes them differ.
    // EXPECT_TRUE leaves the contents out of the failure text, where EXPECT_EQ would print the
    // binary files.
    EXPECT_TRUE(after == before) << "every file is as it was, and no other is there";
    EXPECT_TRUE(opened.empty());
}

} // namespace
} // namespace tarnwick::desktop
