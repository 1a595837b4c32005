#include "hosts/qgis/HostPlatform.h"

#include "command/Identity.h"
#include "hosts/qgis/ProjectInputs.h"
#include "hosts/qgis/QgisRecorder.h"
#include "hosts/qtview/ExportDialogView.h"
#include "platform/NoticesAtRunEnd.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtText.h"

#include <QPointer>
#include <qgsmessagebar.h>
#include <qgsmessagelog.h>
#include <qgsproject.h>

namespace tarnwick::qgis {

PlatformServices MakeQgisPlatform(QgsMessageBar* bar, QgsProject& project) {
    // The Save As dialog opens in the project's folder; an unsaved project has none.
    PlatformServices services = qt::MakeQtPlatform(
        {.saveFolder = [] { return QgsProject::instance()->absolutePath().toStdString(); },
         .formViews = qt::MakeExportDialogView});
    auto recorder = std::make_shared<QgisRecorder>(bar);
    services.createCallStackRecorder = [recorder] { return recorder; };
    services.fileSystem = std::make_shared<ProjectInputsGuard>(services.fileSystem, project);
    // A warning that stays on the bar until the user closes it, and in the log beside reports.
    services.runNotices = std::make_shared<NoticesAtRunEnd>(
        [bar = QPointer<QgsMessageBar>(bar)](const std::string& warning) {
            const QString tag = QString::fromUtf8(identity::kLibraryTitle);
            const QString text = qt::ToQString(warning);
            QgsMessageLog::logMessage(text, tag, Qgis::MessageLevel::Warning, false);
            if (!bar.isNull()) {
                bar->pushMessage(tag, text, Qgis::MessageLevel::Warning, 0);
            }
        });
    return services;
}

} // namespace tarnwick::qgis
