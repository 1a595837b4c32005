#pragma once
// Small datasets for the tests of the GDAL map model, made in a scratch folder with GDAL's own
// tools from short GeoJSON or CSV text.

#include "platform/gdal/GdalFeatureLayer.h"
#include "platform/gdal/GdalMapDocument.h"
#include "tests/support/ScratchFolder.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwick::gdal::testing {

using tarnwick::testing::RunTool;
using tarnwick::testing::ScratchFolder;

// Converts GeoJSON text into a dataset of the driver; extra arguments go to ogr2ogr.
std::string FromGeoJson(const ScratchFolder& folder, const std::string& name,
                        const std::string& driver, const std::string& geojson,
                        const std::vector<std::string>& extra = {});

// A GeoJSON feature collection of the features' text.
std::string Collection(const std::vector<std::string>& features);

// The only layer of a dataset, as a feature layer.
std::shared_ptr<GdalFeatureLayer> OpenOnlyLayer(const std::string& path);

} // namespace tarnwick::gdal::testing
