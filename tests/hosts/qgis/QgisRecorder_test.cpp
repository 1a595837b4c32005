// Call-stack reports inside QGIS: a critical message in the message bar that stays, its whole
// text behind the details, and the same text in the message log.

#include "hosts/qgis/QgisRecorder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <qgsapplication.h>
#include <qgsmessagebaritem.h>
#include <qgsmessagelog.h>

namespace tarnwick::qgis {
namespace {

struct Logged {
    QString message;
    QString tag;
    Qgis::MessageLevel level;
};

TEST(QgisRecorder, ReportGoesToTheMessageBarAndTheLog) {
    std::vector<Logged> logged;
    QObject context;
    QObject::connect(QgsApplication::messageLog(),
                     qOverload<const QString&, const QString&, Qgis::MessageLevel>(
                         &QgsMessageLog::messageReceived),
                     &context,
                     [&](const QString& message, const QString& tag, Qgis::MessageLevel level) {
                         // The bar logs what it shows under a tag of its own.
                         if (tag == "Prj_Tarnwick2Xl") {
                             logged.push_back({message, tag, level});
                         }
                     });
    auto bar = std::make_unique<QgsMessageBar>();
    QgisRecorder recorder(bar.get());
    const std::string report =
        "Record Call Stack Sequence - Bottom line is error line.\r\n\r\n\tExportTXT\r\n"
        "Error Number \r\n\t57\r\n";
    recorder.RecordReport(report);
    recorder.SetReportFlag(true);
    EXPECT_TRUE(recorder.ReportFlag());

    QgsMessageBarItem* item = bar->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->level(), Qgis::MessageLevel::Critical);
    EXPECT_EQ(item->duration(), 0) << "the report stays until closed";
    EXPECT_EQ(item->title(), "Prj_Tarnwick2Xl");
    EXPECT_EQ(item->text(), "Record Call Stack Sequence - Bottom line is error line.");
    const QString lines = "Record Call Stack Sequence - Bottom line is error line.\n\n\tExportTXT\n"
                          "Error Number \n\t57\n";
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].message, lines);
    EXPECT_EQ(logged[0].tag, "Prj_Tarnwick2Xl");
    EXPECT_EQ(logged[0].level, Qgis::MessageLevel::Critical);

    bar.reset();
    recorder.RecordReport(report);
    EXPECT_EQ(logged.size(), 2u) << "without the bar the log still has it";
}

} // namespace
} // namespace tarnwick::qgis
