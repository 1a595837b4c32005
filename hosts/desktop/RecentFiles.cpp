/*
 * Keeps the list in an INI file that is opened for each read and write, so the object itself holds
 * only the file's path.
 */
#include "hosts/desktop/RecentFiles.h"

#include <QSettings>
#include <QStandardPaths>

namespace tarnwick::desktop {

namespace {

const char* const kKey = "recentFiles";

} // namespace

RecentFiles::RecentFiles(QString settingsFile) : settingsFile_(std::move(settingsFile)) {}

QString RecentFiles::DefaultSettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tarnwick2xl/tarnwick2xl-desktop.conf");
}

QStringList RecentFiles::List() const {
    return QSettings(settingsFile_, QSettings::IniFormat).value(kKey).toStringList();
}

void RecentFiles::Add(const QStringList& files) {
    QStringList list = files;
    // Earlier entries missing from the new ones follow in their old order, so adding c to a, b, c
    // gives c, a, b.
    for (const QString& earlier : List()) {
        if (!list.contains(earlier)) {
            list << earlier;
        }
    }
    // Removes repeats within the added files themselves, before the cut, so that they take up no
    // places.
    list.removeDuplicates();
    Store(list.mid(0, kKept));
}

void RecentFiles::Clear() {
    Store({});
}

void RecentFiles::Store(const QStringList& files) {
    QSettings settings(settingsFile_, QSettings::IniFormat);
    settings.setValue(kKey, files);
    settings.sync();
}

} // namespace tarnwick::desktop
