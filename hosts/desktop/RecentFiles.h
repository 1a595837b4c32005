#pragma once
// The datasets the desktop host opened last, most recent first, kept between sessions in a
// settings file of the user's, for File > Open Recent.

#include <QString>
#include <QStringList>

namespace tarnwick::desktop {

class RecentFiles {
public:
    static constexpr int kKept = 8;

    // Kept in this settings file; by default tarnwick2xl/tarnwick2xl-desktop.conf in the user's
    // configuration folder ($XDG_CONFIG_HOME, else ~/.config).
    explicit RecentFiles(QString settingsFile = DefaultSettingsFile());

    // The files, most recent first.
    QStringList List() const;
    // Puts the files first, in their order, each once, and forgets those past kKept.
    void Add(const QStringList& files);
    void Clear();

    static QString DefaultSettingsFile();

private:
    void Store(const QStringList& files);

    QString settingsFile_;
};

} // namespace tarnwick::desktop
