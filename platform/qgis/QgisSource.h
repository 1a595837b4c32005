#pragma once
// The source named by the errors the QGIS map model raises.

namespace tarnwick::qgis {

inline constexpr const char* kQgisSource = "QGIS";

} // namespace tarnwick::qgis
