#pragma once
// The main window of the desktop host, standing in for the desktop GIS: the command on a toolbar,
// the map's table of contents, and on a feature layer's context menu a selection by attribute
// filter, so that the dialog's "Selected Features" has something to export.

#include "hosts/desktop/CommandAction.h"
#include "hosts/desktop/LayerTree.h"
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
    using MapOpener = std::function<std::shared_ptr<gdal::GdalMapDocument>()>;

    // Registers itself with the window system, under the handle the command's dialog is owned
    // by, and creates the command through the class factory.
    DesktopMainWindow(qt::QtWindowSystem& windows, MapOpener openMap);
    ~DesktopMainWindow() override;

    DesktopMainWindow(const DesktopMainWindow&) = delete;
    DesktopMainWindow& operator=(const DesktopMainWindow&) = delete;

    // Opens the map anew, hands it to the command and shows its layers. Raises what the opener
    // raises, and then keeps the map it had.
    void LoadMap();
    // Selects the layer's features that pass the OGR attribute filter ("" clears) and shows the
    // count; a filter GDAL refuses is told in a box, and the selection stays as it was.
    void SelectWhere(gdal::GdalFeatureLayer& layer, const std::string& where);

    WindowHandle Handle() const { return handle_; }
    CommandAction& Command() { return *command_; }
    QTreeWidget& Contents() { return *tree_; }
    LayerTree& Layers() { return *layers_; }
    QAction& ReloadAction() { return *reload_; }

private:
    void MapChanged();
    void Reload();
    void ShowContextMenu(const QPoint& position);
    void PromptSelection(gdal::GdalFeatureLayer& layer);

    MapOpener openMap_;
    WindowHandle handle_ = 0;
    QTreeWidget* tree_ = nullptr;
    QAction* reload_ = nullptr;
    std::unique_ptr<LayerTree> layers_;
    std::unique_ptr<CommandAction> command_;
    std::shared_ptr<gdal::GdalApplication> application_;
};

} // namespace tarnwick::desktop
