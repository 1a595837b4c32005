#pragma once
// A GDAL dataset held open for as long as a layer, a cursor or a feature read from it lives.

#include <memory>
#include <string>
#include <vector>

class GDALDataset;

namespace tarnwick::gdal {

using DatasetPtr = std::shared_ptr<GDALDataset>;

// Opens the dataset read-only as vector data and, only when that finds no vector layer, as a
// raster: opening both ways at once lets a raster driver take a database connection and fail
// it. Raises kDatasetOpenError naming the source (its secrets masked) and giving GDAL's reason
// for the vector open, which is the one the user meant. The open options (NAME=VALUE) go to
// the vector open alone.
DatasetPtr OpenDataset(const std::string& path, const std::vector<std::string>& openOptions = {});

// Opens the dataset read-only as vector data; the same error as above.
DatasetPtr OpenVectorDataset(const std::string& path,
                             const std::vector<std::string>& openOptions = {});

// The name a dataset is shown by, as the group of its layers: a file's or folder's name without
// extension; a database connection's database (else its service, else its host) and the layers
// it narrows to (`gis tables=a,b`); a web service's host and path and the feature types asked
// for. Never a secret.
std::string DatasetName(const std::string& path);

} // namespace tarnwick::gdal
