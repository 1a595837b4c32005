#pragma once
// What every feature class, cursor and feature of one OGR layer shares: where it comes from, its
// shape kind, its spatial reference and its fields.

#include "platform/IGeometry.h"
#include "platform/QuotedName.h"
#include "platform/gdal/GdalFields.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OGRGeometry;

namespace tarnwick::gdal {

struct GdalLayerInfo {
    std::string datasetPath;              // as GDAL opens it, secrets and all
    std::string datasetShown;             // as messages name it, its secrets masked
    std::string driver;                   // GDAL's short name of the dataset's driver
    std::string layerName;                // as the map shows it
    std::string ogrName;                  // as OGR names it
    int layerIndex = 0;                   // in the dataset
    std::vector<std::string> openOptions; // NAME=VALUE, as the dataset was opened
    // The statement whose result the layer is, on its dialect ("" the driver's), or "".
    std::string sql;
    std::string dialect;
    int geometryField = 0; // of OGR's layer, the one whose shapes the layer has
    // In the layer's reference; none for all features.
    std::shared_ptr<const OGRGeometry> spatialFilter;
    int32_t shapeType = 0;
    // None when the layer has no spatial reference; shared so that projections can compare it.
    std::shared_ptr<ISpatialReference> spatialReference;
    std::shared_ptr<GdalFields> fields;
    // Whether a count taken after a read still counts what the read saw: true of files no one
    // else writes to while we read, not of databases, which count in a new snapshot.
    bool countsAreStable = false;
    // The OGR field a CSV layer reads its geometry from as text, or -1.
    int geometryTextField = -1;
    // Of an OGR layer of several kinds of shape, the one kind this layer holds: kPoint (points
    // and multipoints), kPolyline or kPolygon; 0 for every feature.
    int32_t kindOnly = 0;
    // How many features of that kind a read of the layer found, or -1.
    int64_t kindCount = -1;
    // Of an OGR layer that declares no kind, whose features were not read to find their kinds:
    // a feature of another kind than its first fails the read.
    bool kindsUnread = false;

    // "layer 'roads' of 'data/map.gpkg'", for messages.
    std::string Describe() const {
        return "layer " + QuotedName(layerName) + " of " + QuotedName(datasetShown);
    }
};

} // namespace tarnwick::gdal
