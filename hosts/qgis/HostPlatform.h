#pragma once
// The platform services inside QGIS: those of the Qt desktop, with the call-stack reports going
// to the host's message bar and log.

#include "platform/Platform.h"

class QgsMessageBar;
class QgsProject;

namespace tarnwick::qgis {

// windowSystem is platform/qt's QtWindowSystem, for the host to register its main window with.
// No output may be written over a file of the project's layers.
PlatformServices MakeQgisPlatform(QgsMessageBar* bar, QgsProject& project);

} // namespace tarnwick::qgis
