// The functions QGIS looks up in a C++ plug-in library before and while loading it. Without
// type() the host crashes, without category() it does not load the plug-in. QGIS keeps the
// pointers to the texts, so they live as long as the library.

#include "command/Identity.h"
#include "hosts/qgis/TarnwickPlugin.h"

#include <QString>
#include <qgis.h>
#include <qgisplugin.h>

QGISEXTERN QgisPlugin* classFactory(QgisInterface* iface) {
    return new tarnwick::qgis::TarnwickPlugin(iface);
}

QGISEXTERN const QString* name() {
    static const QString text = QString::fromUtf8(tarnwick::qgis::kPluginName);
    return &text;
}

QGISEXTERN const QString* description() {
    static const QString text = QString::fromUtf8(tarnwick::qgis::kPluginDescription);
    return &text;
}

QGISEXTERN const QString* category() {
    static const QString text = QString::fromUtf8(tarnwick::qgis::kPluginCategory);
    return &text;
}

QGISEXTERN const QString* version() {
    static const QString text = QString::fromUtf8(tarnwick::identity::kVersionText);
    return &text;
}

// No icon file: the plug-in manager shows its own.
QGISEXTERN const QString* icon() {
    static const QString text;
    return &text;
}

QGISEXTERN int type() {
    return QgisPlugin::UI;
}

QGISEXTERN void unload(QgisPlugin* plugin) {
    delete plugin;
}
