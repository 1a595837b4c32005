/*
 * Makes the data that the QGIS tests read. GeoPackageLayer writes GeoJSON, which Collection can
 * assemble from single features, to the scratch folder and has ogr2ogr convert it; the path it
 * returns can be given to OgrLayer. MemoryLayer needs no file and builds its features from text.
 * Both layer makers throw when QGIS calls the layer invalid, so a test stops at bad data instead
 * of failing later.
 */
#include "QgisTestData.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <qgsfeature.h>
#include <qgsgeometry.h>
#include <stdexcept>
#include <unistd.h>

namespace tarnwick::qgis::testing {

std::string GeoPackageLayer(const ScratchFolder& folder, const std::string& file,
                            const std::string& layer, const std::string& geojson,
                            const std::vector<std::string>& extra) {
    const std::string source = folder.Write(layer + ".source.geojson", geojson);
    const std::string target = folder.Path(file);
    std::vector<std::string> arguments{"-f", "GPKG"};
    // ogr2ogr adds a layer to an existing file only with -update, so a second call with the same
    // file name extends the first call's GeoPackage.
    if (std::filesystem::exists(target)) {
        arguments.push_back("-update");
    }
    arguments.insert(arguments.end(), {target, source, "-nln", layer});
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    RunTool("ogr2ogr", arguments);
    return target;
}

std::string Collection(const std::vector<std::string>& features) {
    std::string text = R"({"type":"FeatureCollection","features":[)";
    for (size_t i = 0; i < features.size(); ++i) {
        text += (i == 0 ? "" : ",") + features[i];
    }
    return text + "]}";
}

std::unique_ptr<QgsVectorLayer> MemoryLayer(const std::string& uri, const std::string& name,
                                            const std::vector<MemoryFeature>& features) {
    auto layer = std::make_unique<QgsVectorLayer>(QString::fromStdString(uri),
                                                  QString::fromStdString(name), "memory");
    if (!layer->isValid()) {
        throw std::runtime_error("invalid memory layer " + uri);
    }
    QgsFeatureList list;
    for (const MemoryFeature& f : features) {
        QgsFeature feature(layer->fields());
        if (!f.wkt.empty()) {
            feature.setGeometry(QgsGeometry::fromWkt(QString::fromStdString(f.wkt)));
        }
        // Values go to the fields by position, so their order must be that of the fields in the
        // uri.
        for (size_t i = 0; i < f.attributes.size(); ++i) {
            feature.setAttribute(static_cast<int>(i), f.attributes[i]);
        }
        list.push_back(feature);
    }
    if (!layer->dataProvider()->addFeatures(list)) {
        throw std::runtime_error("cannot add features to " + uri);
    }
    // The features went straight to the provider, past the layer, so the layer's extent has to be
    // worked out again.
    layer->updateExtents();
    return layer;
}

std::unique_ptr<QgsVectorLayer> OgrLayer(const std::string& path, const std::string& layer,
                                         const std::string& name) {
    auto made = std::make_unique<QgsVectorLayer>(
        QString::fromStdString(path + "|layername=" + layer), QString::fromStdString(name), "ogr");
    if (!made->isValid()) {
        throw std::runtime_error("invalid layer " + path + " " + layer);
    }
    return made;
}

} // namespace tarnwick::qgis::testing
