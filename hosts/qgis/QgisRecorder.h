#pragma once
// The call-stack recorder inside QGIS: each report is shown in the host's message bar as a
// critical message that stays until the user closes it, the error's description on the bar and
// the whole report behind its "Show more" button, and is written to the host's message log under
// the library's tag.

#include "platform/ICallStackRecorder.h"

#include <QPointer>
#include <qgsmessagebar.h>
#include <string>

namespace tarnwick::qgis {

class QgisRecorder final : public ICallStackRecorder {
public:
    // The bar may go before the recorder; then reports reach the log alone.
    explicit QgisRecorder(QgsMessageBar* bar) : bar_(bar) {}

    void RecordReport(const std::string& text) override;
    void SetReportFlag(bool flag) override { reportFlag_ = flag; }

    bool ReportFlag() const { return reportFlag_; }

private:
    QPointer<QgsMessageBar> bar_;
    bool reportFlag_ = false;
};

} // namespace tarnwick::qgis
