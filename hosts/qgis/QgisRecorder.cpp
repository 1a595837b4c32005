#include "hosts/qgis/QgisRecorder.h"

#include "command/Identity.h"
#include "platform/qt/QtText.h"

#include <qgsmessagelog.h>

namespace tarnwick::qgis {

void QgisRecorder::RecordReport(const std::string& text) {
    const QString lines = qt::PlainLines(text);
    const QString tag = QString::fromUtf8(identity::kLibraryTitle);
    QgsMessageLog::logMessage(lines, tag, Qgis::MessageLevel::Critical, false);
    if (bar_.isNull()) {
        return;
    }
    // The bar shows one line; the first line of a report is its heading.
    const QString heading = lines.section(QLatin1Char('\n'), 0, 0).trimmed();
    bar_->pushMessage(tag, heading, lines, Qgis::MessageLevel::Critical, 0);
}

} // namespace tarnwick::qgis
