#pragma once
// What the feature class, cursors and features of one vector layer share: its name and source,
// its shape kind, its spatial reference and its fields, as they were when the class was made.

#include "platform/IGeometry.h"
#include "platform/QuotedName.h"
#include "platform/qgis/QgisFields.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick::qgis {

struct QgisLayerInfo {
    std::string layerName;
    std::string source; // the provider's public source, without passwords
    int32_t shapeType = 0;
    std::shared_ptr<ISpatialReference> spatialReference;
    std::shared_ptr<QgisFields> fields;
    // Whether GDAL reads the layer's features one at a time, so that what it says while a
    // feature is read is said of that feature: a shapefile through QGIS's OGR provider.
    bool readOneByOne = false;

    // "layer 'roads' (/data/map.gpkg|layername=roads)", for messages.
    std::string Describe() const {
        return "layer " + QuotedName(layerName) + " (" + EscapedName(source) + ")";
    }
};

} // namespace tarnwick::qgis
