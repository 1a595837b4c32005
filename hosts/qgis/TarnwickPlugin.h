#pragma once
// The QGIS plug-in: on loading it makes its run context, binds it on QGIS's thread and installs
// the platform services there, registers the host's main window as the owner of the dialog, and
// puts the command's action on a toolbar of its own and in the Vector menu; on unloading it closes
// the dialog and takes all of it away again.

#include "hosts/qgis/CommandAction.h"
#include "platform/RunContext.h"

#include <QAction>
#include <QPointer>
#include <QToolBar>
#include <memory>
#include <optional>
#include <qgisplugin.h>

class QgisInterface;

namespace tarnwick::qgis {

// What QGIS lists for the plug-in before loading it.
inline constexpr const char* kPluginName = "Export Features Properties to File";
inline constexpr const char* kPluginDescription =
    "Exports the identifier, area, perimeter, centroid, vertices and chosen fields of a layer's "
    "features to a workbook, an XML file or a tab-delimited text file.";
inline constexpr const char* kPluginCategory = "Vector";
// The submenu of the Vector menu and the toolbar's title.
inline constexpr const char* kPluginMenu = "Tarnwick2Xl";
// The checkable entry beside the command in that submenu, and where its state is remembered.
inline constexpr const char* kEllipsoidalMeasuresText = "Ellipsoidal measures";
inline constexpr const char* kEllipsoidalMeasuresSetting = "tarnwick2xl/ellipsoidalMeasures";

class TarnwickPlugin final : public QgisPlugin {
public:
    explicit TarnwickPlugin(QgisInterface* iface);
    ~TarnwickPlugin() override;

    void initGui() override;
    void unload() override;

    CommandAction* Command() const { return command_.get(); }
    QAction* EllipsoidalMeasures() const { return ellipsoidal_.data(); }

private:
    QgisInterface* iface_;
    std::unique_ptr<CommandAction> command_;
    QPointer<QToolBar> toolbar_;
    QPointer<QAction> ellipsoidal_;
    // Every call QGIS makes into the plug-in, and every event of its windows, comes on QGIS's
    // thread while the plug-in is loaded: the binding lasts from initGui to unload.
    std::unique_ptr<RunContext> context_;
    std::optional<RunContextBinding> binding_;
};

} // namespace tarnwick::qgis
