#pragma once
// Data for the tests over QGIS: scratch folders, datasets made with GDAL's tools, memory layers
// from well-known text, and projects built in the test.

#include "tests/support/ScratchFolder.h"

#include <memory>
#include <qgsproject.h>
#include <qgsvectorlayer.h>
#include <string>
#include <vector>

namespace tarnwick::qgis::testing {

using tarnwick::testing::Output;
using tarnwick::testing::Quoted;
using tarnwick::testing::RunTool;
using tarnwick::testing::ScratchFolder;

// Converts GeoJSON text into a GeoPackage layer of that name, added to the file when it exists.
std::string GeoPackageLayer(const ScratchFolder& folder, const std::string& file,
                            const std::string& layer, const std::string& geojson,
                            const std::vector<std::string>& extra = {});

// A GeoJSON feature collection of the features' text.
std::string Collection(const std::vector<std::string>& features);

// A memory layer of the uri ("Polygon?crs=EPSG:4326&field=name:string") whose features have the
// geometries of the texts ("" for none) and, in order, the attribute values.
struct MemoryFeature {
    std::string wkt;
    std::vector<QVariant> attributes{};
};
std::unique_ptr<QgsVectorLayer> MemoryLayer(const std::string& uri, const std::string& name,
                                            const std::vector<MemoryFeature>& features);

// A layer of the OGR provider, checked to be valid.
std::unique_ptr<QgsVectorLayer> OgrLayer(const std::string& path, const std::string& layer,
                                         const std::string& name);

} // namespace tarnwick::qgis::testing
