#pragma once
// The map's spatial reference for a QGIS coordinate reference system.

#include "platform/IGeometry.h"

#include <memory>
#include <string>

class QgsCoordinateReferenceSystem;

namespace tarnwick::qgis {

// One object per distinct definition on this thread, so that layers in the project's reference
// share the map's object and projecting between them is seen to be nothing. None for an invalid
// reference. The definition is QGIS's WKT2; raises kProjectionError naming the owner ("layer
// 'roads'") when PROJ does not understand it.
std::shared_ptr<ISpatialReference> ReferenceOf(const QgsCoordinateReferenceSystem& crs,
                                               const std::string& owner);

} // namespace tarnwick::qgis
