// Call-stack reports inside QGIS: a critical message in the message bar that stays, the reason on
// the bar, the whole report behind "Show more", and the report in the message log.

#include "hosts/qgis/QgisRecorder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextEdit>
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
        "Record Call Stack Sequence - Bottom line is error line.\r\n\r\n\tExportTXT  \r\n"
        "\r\nError Number \r\n\t57\r\nDescription\r\n\tDevice I/O error:\r\n\tcannot write "
        "'a.txt'\r\n\r\n";
    recorder.RecordReport(report);
    recorder.SetReportFlag(true);
    EXPECT_TRUE(recorder.ReportFlag());

    QgsMessageBarItem* item = bar->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->level(), Qgis::MessageLevel::Critical);
    EXPECT_EQ(item->duration(), 0) << "the report stays until closed";
    EXPECT_EQ(item->title(), "Prj_Tarnwick2Xl");
    EXPECT_EQ(item->text(), "Device I/O error: cannot write 'a.txt'") << "the reason, one line";
    const QString lines =
        "Record Call Stack Sequence - Bottom line is error line.\n\n\tExportTXT  \n"
        "\nError Number \n\t57\nDescription\n\tDevice I/O error:\n\tcannot write "
        "'a.txt'\n\n";
    // Behind "Show more": the reason, then the report with its heading once. QGIS keeps the
    // viewers of earlier reports (other tests') for the program's life.
    int viewers = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* shown = qobject_cast<QTextEdit*>(widget)) {
            const QString all = shown->toPlainText();
            if (all.contains("Error Number") && all.contains("'a.txt'")) {
                ++viewers;
                EXPECT_TRUE(all.startsWith("Device I/O error: cannot write 'a.txt'"))
                    << all.toStdString();
                EXPECT_EQ(all.count("Record Call Stack Sequence"), 1) << all.toStdString();
            }
        }
    }
    EXPECT_EQ(viewers, 1);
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
