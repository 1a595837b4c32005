#include "platform/gdal/GdalDataset.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/gdal/GdalErrorCollector.h"

#include <filesystem>
#include <gdal_priv.h>
#include <mutex>

namespace tarnwick::gdal {

namespace {

DatasetPtr Open(const std::string& path, unsigned int kinds) {
    static std::once_flag registered;
    std::call_once(registered, [] { GDALAllRegister(); });

    GdalErrorCollector errors;
    auto* dataset =
        GDALDataset::Open(path.c_str(), kinds | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR);
    if (dataset == nullptr) {
        Raise(errors::kDatasetOpenError, kGdalSource,
              "Cannot open dataset '" + path + "': " + errors.Message());
    }
    return DatasetPtr(dataset, [](GDALDataset* d) {
        GdalErrorCollector closing;
        GDALClose(d);
    });
}

} // namespace

DatasetPtr OpenDataset(const std::string& path) {
    return Open(path, GDAL_OF_VECTOR | GDAL_OF_RASTER);
}

DatasetPtr OpenVectorDataset(const std::string& path) {
    return Open(path, GDAL_OF_VECTOR);
}

std::string DatasetName(const std::string& path) {
    std::filesystem::path p(path);
    if (!p.has_filename()) {
        p = p.parent_path(); // a folder given with a trailing separator
    }
    return p.stem().string();
}

} // namespace tarnwick::gdal
