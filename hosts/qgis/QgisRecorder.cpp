#include "hosts/qgis/QgisRecorder.h"

#include "command/Identity.h"
#include "platform/ReportText.h"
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
    // The bar leads with the reason, on its one line; "Show more" puts it above the report,
    // whose heading then comes once.
    QString reason = qt::ToQString(OneLine(ReportedDescription(text)));
    if (reason.isEmpty()) {
        reason = lines.section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    bar_->pushMessage(tag, reason, lines, Qgis::MessageLevel::Critical, 0);
}

} // namespace tarnwick::qgis
