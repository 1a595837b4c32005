/*
 * Makes the datasets by composing GeoJSON text, writing it into the caller's scratch folder and
 * letting ogr2ogr turn it into a layer of a GeoPackage; the raster comes from gdal_create. The
 * public functions return the path of the finished dataset in that folder.
 */
#include "tests/hosts/desktop/DesktopTestData.h"

namespace tarnwick::desktop::testing {

namespace {

// The properties come as bare JSON members, the geometry as a whole JSON object, and both are
// pasted in unescaped. So "depth":12 becomes "properties":{"depth":12}.
std::string Feature(const std::string& properties, const std::string& geometry) {
    return R"({"type":"Feature","properties":{)" + properties + R"(},"geometry":)" + geometry + "}";
}

std::string Collection(const std::vector<std::string>& features) {
    std::string text = R"({"type":"FeatureCollection","features":[)";
    for (size_t i = 0; i < features.size(); ++i) {
        // JSON allows no comma after the last element, so the comma goes in front of every feature
        // but the first.
        text += (i == 0 ? "" : ",") + features[i];
    }
    return text + "]}";
}

void AddLayer(const ScratchFolder& folder, const std::string& dataset, const std::string& layer,
              const std::string& geojson, bool append) {
    // The source is named after the layer, so that two layers of one dataset keep separate GeoJSON
    // files.
    const std::string source = folder.Write(layer + ".geojson", geojson);
    std::vector<std::string> arguments{"-q", "-f", "GPKG", "-nln", layer};
    // With -update ogr2ogr opens the GeoPackage that is there and adds the layer to it; the first
    // layer has no file to open yet.
    if (append) {
        arguments.push_back("-update");
    }
    // ogr2ogr takes the destination before the source.
    arguments.insert(arguments.end(), {folder.Path(dataset), source});
    RunTool("ogr2ogr", arguments);
}

} // namespace

std::string RoadsDataset(const ScratchFolder& folder) {
    AddLayer(
        folder, "roads.gpkg", "roads",
        Collection({Feature(R"("name":"Main")",
                            R"({"type":"LineString","coordinates":[[9.1,45.4],[9.2,45.4]]})"),
                    Feature(R"("name":"Mill")",
                            R"({"type":"LineString","coordinates":[[9.1,45.4],[9.1,45.5]]})"),
                    Feature(R"("name":"Mill Lane")",
                            R"({"type":"LineString","coordinates":[[9.2,45.4],[9.2,45.5]]})")}),
        false);
    return folder.Path("roads.gpkg");
}

std::string NetworkDataset(const ScratchFolder& folder) {
    // The wells come first because this call creates the file that the pipes are then added to.
    AddLayer(
        folder, "network.gpkg", "wells",
        Collection({Feature(R"("depth":12)", R"({"type":"Point","coordinates":[9.15,45.45]})")}),
        false);
    AddLayer(
        folder, "network.gpkg", "pipes",
        Collection({Feature(R"("size":80)",
                            R"({"type":"LineString","coordinates":[[9.1,45.4],[9.2,45.4]]})")}),
        true);
    return folder.Path("network.gpkg");
}

std::string RasterDataset(const ScratchFolder& folder) {
    RunTool("gdal_create",
            {"-q", "-of", "GTiff", "-outsize", "2", "2", "-bands", "1", folder.Path("image.tif")});
    return folder.Path("image.tif");
}

} // namespace tarnwick::desktop::testing
