#pragma once
// The files the project's layers are read from, named as GDAL reads them (a "/vsizip/" chain
// kept), so that the host can keep every output off them.

#include <qgsproject.h>
#include <string>
#include <vector>

namespace tarnwick::qgis {

// One name for each layer of the project whose provider's source decodes to a path, in or out
// of the layer tree; layers that are not files (a database, a web service, a memory layer) give
// none.
std::vector<std::string> LayerFileNames(const QgsProject& project);

} // namespace tarnwick::qgis
