#pragma once
// Small datasets for the tests of the GDAL map model, made in a scratch folder with GDAL's own
// tools from short GeoJSON or CSV text.

#include "platform/gdal/GdalFeatureLayer.h"
#include "platform/gdal/GdalMapDocument.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwick::gdal::testing {

// A folder of its own for each test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string Path(const std::string& name) const;
    // Writes the text to a file of that name and returns its path.
    std::string Write(const std::string& name, const std::string& text) const;

private:
    std::string root_;
};

// Runs a GDAL program ("ogr2ogr", "gdal_create") with the arguments; throws when it fails.
void RunTool(const std::string& program, const std::vector<std::string>& arguments);

// Converts GeoJSON text into a dataset of the driver; extra arguments go to ogr2ogr.
std::string FromGeoJson(const ScratchFolder& folder, const std::string& name,
                        const std::string& driver, const std::string& geojson,
                        const std::vector<std::string>& extra = {});

// A GeoJSON feature collection of the features' text.
std::string Collection(const std::vector<std::string>& features);

// The only layer of a dataset, as a feature layer.
std::shared_ptr<GdalFeatureLayer> OpenOnlyLayer(const std::string& path);

} // namespace tarnwick::gdal::testing
