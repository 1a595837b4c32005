/*
 * Writes GeoJSON text to a scratch folder, has ogr2ogr convert it to the wanted format, and opens
 * the result through a map document.
 */
#include "GdalTestData.h"

#include "platform/IMap.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace tarnwick::gdal::testing {

std::string FromGeoJson(const ScratchFolder& folder, const std::string& name,
                        const std::string& driver, const std::string& geojson,
                        const std::vector<std::string>& extra) {
    // The suffix keeps source and target apart in one folder: "a.gpkg" is made from
    // "a.gpkg.source.geojson".
    const std::string source = folder.Write(name + ".source.geojson", geojson);
    const std::string target = folder.Path(name);
    // ogr2ogr expects the destination before the source.
    std::vector<std::string> arguments{"-f", driver, target, source};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    RunTool("ogr2ogr", arguments);
    return target;
}

std::string Collection(const std::vector<std::string>& features) {
    std::string text = R"({"type":"FeatureCollection","features":[)";
    for (size_t i = 0; i < features.size(); ++i) {
        // The comma precedes every feature but the first, so an empty list still gives valid JSON.
        text += (i == 0 ? "" : ",") + features[i];
    }
    return text + "]}";
}

std::shared_ptr<GdalFeatureLayer> OpenOnlyLayer(const std::string& path) {
    auto map = OpenDatasets({path}, "")->FocusMap();
    return QueryInterface<GdalFeatureLayer>(map->Layer(0));
}

} // namespace tarnwick::gdal::testing
