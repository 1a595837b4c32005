#include "hosts/qgis/HostPlatform.h"

#include "hosts/qgis/QgisRecorder.h"
#include "platform/qt/QtPlatform.h"

namespace tarnwick::qgis {

PlatformServices MakeQgisPlatform(QgsMessageBar* bar) {
    PlatformServices services = qt::MakeQtPlatform();
    auto recorder = std::make_shared<QgisRecorder>(bar);
    services.createCallStackRecorder = [recorder] { return recorder; };
    return services;
}

} // namespace tarnwick::qgis
