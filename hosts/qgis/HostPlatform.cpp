#include "hosts/qgis/HostPlatform.h"

#include "hosts/qgis/ProjectInputs.h"
#include "hosts/qgis/QgisRecorder.h"
#include "platform/qt/QtPlatform.h"

#include <qgsproject.h>

namespace tarnwick::qgis {

PlatformServices MakeQgisPlatform(QgsMessageBar* bar, QgsProject& project) {
    // The Save As dialog opens in the project's folder; an unsaved project has none.
    PlatformServices services = qt::MakeQtPlatform(
        {.saveFolder = [] { return QgsProject::instance()->absolutePath().toStdString(); }});
    auto recorder = std::make_shared<QgisRecorder>(bar);
    services.createCallStackRecorder = [recorder] { return recorder; };
    services.fileSystem = std::make_shared<ProjectInputsGuard>(services.fileSystem, project);
    return services;
}

} // namespace tarnwick::qgis
