#pragma once
// A GDAL dataset held open for as long as a layer, a cursor or a feature read from it lives.

#include <memory>
#include <string>

class GDALDataset;

namespace tarnwick::gdal {

using DatasetPtr = std::shared_ptr<GDALDataset>;

// Opens the dataset read-only, as vector data or, failing that, as a raster. Raises
// kDatasetOpenError naming the path and giving GDAL's reason.
DatasetPtr OpenDataset(const std::string& path);

// Opens the dataset read-only as vector data; the same error as above.
DatasetPtr OpenVectorDataset(const std::string& path);

// The name a dataset is shown by: its file or folder name without extension.
std::string DatasetName(const std::string& path);

} // namespace tarnwick::gdal
