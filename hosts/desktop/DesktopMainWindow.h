#pragma once
// The main window of the desktop host, standing in for the desktop GIS: the command on a toolbar
// and in the Tools menu, the map's table of contents, File > Open and Open Recent for the
// datasets that make the map, and on a feature layer's context menu a selection by attribute
// filter, so that the dialog's "Selected Features" has something to export.

#include "hosts/desktop/CommandAction.h"
#include "hosts/desktop/LayerTree.h"
#include "hosts/desktop/RecentFiles.h"
#include "platform/gdal/GdalApplication.h"
#include "platform/gdal/GdalFeatureLayer.h"
#include "platform/gdal/GdalMapDocument.h"
#include "platform/qt/QtWindowSystem.h"

#include <QMainWindow>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>

namespace tarnwick::desktop {

inline constexpr const char* kHostTitle = "tarnwick2xl-desktop";

class DesktopMainWindow final : public QMainWindow {
public:
    using MapOpener =
        std::function<std::shared_ptr<gdal::GdalMapDocument>(const std::vector<std::string>&)>;
    // The files the user picks in File > Open; none when the dialog is cancelled.
    using FileChooser = std::function<std::vector<std::string>(QWidget* parent)>;

    // Registers itself with the window system, under the handle the command's dialog is owned
    // by, and creates the command through the class factory.
    DesktopMainWindow(qt::QtWindowSystem& windows, MapOpener openMap);
    ~DesktopMainWindow() override;

    DesktopMainWindow(const DesktopMainWindow&) = delete;
    DesktopMainWindow& operator=(const DesktopMainWindow&) = delete;

    // The datasets that make the map, in order; none for an empty map.
    const std::vector<std::string>& Datasets() const { return datasets_; }
    void SetDatasets(std::vector<std::string> datasets);
    // Opens the map anew, hands it to the command and shows its layers. Raises what the opener
    // raises, and then keeps the map it had.
    void LoadMap();
    // File > Open's work: the map of these datasets in place of the one shown, and the datasets
    // first among the recent files. A map that cannot be opened is told in a box; the map and
    // the datasets stay as they were, and false is returned.
    bool OpenDatasets(const std::vector<std::string>& datasets);
    void SetFileChooser(FileChooser chooser) { chooseFiles_ = std::move(chooser); }
    RecentFiles& Recent() { return recent_; }
    // Selects the layer's features that pass the OGR attribute filter ("" clears) and shows the
    // count; a filter GDAL refuses is told in a box, and the selection stays as it was.
    void SelectWhere(gdal::GdalFeatureLayer& layer, const std::string& where);

    WindowHandle Handle() const { return handle_; }
    CommandAction& Command() { return *command_; }
    QTreeWidget& Contents() { return *tree_; }
    LayerTree& Layers() { return *layers_; }
    QAction& ReloadAction() { return *reload_; }
    QAction& OpenAction() { return *open_; }
    QMenu& RecentMenu() { return *recentMenu_; }

private:
    void MapChanged();
    void Reload();
    void ChooseAndOpen();
    void FillRecentMenu();
    void ShowTitle();
    void ShowContextMenu(const QPoint& position);
    void PromptSelection(gdal::GdalFeatureLayer& layer);

    MapOpener openMap_;
    FileChooser chooseFiles_;
    std::vector<std::string> datasets_;
    RecentFiles recent_;
    WindowHandle handle_ = 0;
    QTreeWidget* tree_ = nullptr;
    QAction* reload_ = nullptr;
    QAction* open_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    std::unique_ptr<LayerTree> layers_;
    std::unique_ptr<CommandAction> command_;
    std::shared_ptr<gdal::GdalApplication> application_;
};

} // namespace tarnwick::desktop
