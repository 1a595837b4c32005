#pragma once
// A map document built from GDAL/OGR datasets, and the function that opens them.

#include "platform/IApplication.h"
#include "platform/gdal/GdalMap.h"
#include "platform/gdal/GdalSourceOptions.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwick::gdal {

class GdalMapDocument final : public IMxDocument {
public:
    explicit GdalMapDocument(std::shared_ptr<GdalMap> map, std::vector<std::string> files = {})
        : map_(std::move(map)), files_(std::move(files)) {}

    std::shared_ptr<IMap> FocusMap() override { return map_; }
    // The files GDAL reads the datasets from, sidecars and the files of a folder's layers too.
    const std::vector<std::string>& DatasetFiles() const { return files_; }

private:
    std::shared_ptr<GdalMap> map_;
    std::vector<std::string> files_;
};

// Opens the datasets in order, all of them before building anything. A dataset with one vector
// layer adds it as a feature layer; one with several adds a group layer named after the file
// without extension; one without vector data but with raster bands adds a layer of another
// kind. The map's spatial reference is mapSrs (any text PROJ understands), or when it is empty
// that of the first layer that has one, rasters included; GeoPackage's undefined references
// count as none. A layer with several geometry columns adds a layer for each, the first under
// its name and the others as "name(column)". The options say how datasets are opened and read:
// with an SQL statement, the one dataset's map is the statement's result.
// Raises kDatasetOpenError for a dataset that cannot be opened or has no layers, an open option
// no dataset's driver takes, a statement the dataset refuses, or a geometry column no layer
// has; kProjectionError for a spatial reference PROJ does not understand.
std::shared_ptr<GdalMapDocument> OpenDatasets(const std::vector<std::string>& paths,
                                              const std::string& mapSrs,
                                              const GdalSourceOptions& options = {});

} // namespace tarnwick::gdal
