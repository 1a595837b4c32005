#include "hosts/qgis/HostPlatform.h"

#include "hosts/qgis/QgisRecorder.h"
#include "platform/qt/QtPlatform.h"

#include <qgsproject.h>

namespace tarnwick::qgis {

PlatformServices MakeQgisPlatform(QgsMessageBar* bar) {
    // The Save As dialog opens in the project's folder; an unsaved project has none.
    PlatformServices services = qt::MakeQtPlatform(
        {.saveFolder = [] { return QgsProject::instance()->absolutePath().toStdString(); }});
    auto recorder = std::make_shared<QgisRecorder>(bar);
    services.createCallStackRecorder = [recorder] { return recorder; };
    return services;
}

} // namespace tarnwick::qgis
