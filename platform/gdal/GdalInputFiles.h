#pragma once
// The files on disk behind a name GDAL reads: through its virtual file systems (/vsizip/,
// /vsigzip/, /vsitar/, ... chained or in braces), a driver's prefix ("CSV:", "GPKG:file:table"),
// and with the files GDAL or SQLite read or write beside it (a shapefile's sidecars in either
// case, a CSV's .csvt, a database's -wal, -shm and -journal files, .aux.xml).

#include <string>
#include <vector>

namespace tarnwick::gdal {

// The real file the name is read from, or the empty text when it lies elsewhere (in memory, on
// a server) or cannot be found.
std::string RealFileBehind(const std::string& name);

// The real file and every file beside it that belongs to the dataset, whether there yet or not.
std::vector<std::string> InputFilesBehind(const std::string& name);

} // namespace tarnwick::gdal
