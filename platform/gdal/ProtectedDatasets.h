#pragma once
// A host names the datasets of its map once they are open, so that no output is ever written
// over a file any of them is read from, whatever name the user gives it.

#include <string>
#include <vector>

namespace tarnwick::gdal {

// Protects the real files behind the dataset names (through archives and driver prefixes) and
// behind every file GDAL reads them from, with their sidecars, journals and -wal files; replaces
// what was protected before. Names of sources that are not files (a database connection, a URL)
// protect nothing.
void ProtectDatasetFiles(const std::vector<std::string>& datasets,
                         const std::vector<std::string>& gdalFiles = {});

} // namespace tarnwick::gdal
