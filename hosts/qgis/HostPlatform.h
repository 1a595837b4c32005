#pragma once
// The platform services inside QGIS: those of the Qt desktop, with the call-stack reports going
// to the host's message bar and log.

#include "platform/Platform.h"

class QgsMessageBar;

namespace tarnwick::qgis {

// windowSystem is platform/qt's QtWindowSystem, for the host to register its main window with.
PlatformServices MakeQgisPlatform(QgsMessageBar* bar);

} // namespace tarnwick::qgis
