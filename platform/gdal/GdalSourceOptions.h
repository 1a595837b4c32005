#pragma once
// How the datasets of a map are opened and their layers read, in the terms of GDAL's own tools:
// open options, an SQL statement whose result is the layer, a spatial filter, the geometry column.

#include <optional>
#include <string>
#include <vector>

namespace tarnwick::gdal {

// A rectangle, in the reference `srs` names (any text GDAL's tools take), or in each layer's own
// when `srs` is empty.
struct SpatialFilterBox {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    std::string srs;
};

struct GdalSourceOptions {
    // NAME=VALUE, given to every dataset; a driver ignores those it does not know, but one that
    // no dataset's driver knows is refused.
    std::vector<std::string> openOptions;
    // Run on the only dataset: its result is the map's one layer.
    std::string sql;
    // "" for the driver's own SQL, else OGRSQL, SQLITE or INDIRECT_SQLITE.
    std::string dialect;
    // Only the features whose shape meets the box; drivers that can send it to the server do.
    std::optional<SpatialFilterBox> spatialFilter;
    // The geometry column to read where a layer has several; "" for every column, each a layer
    // of its own.
    std::string geometryField;
    // The layers the run will read, by the names the map gives them (none named: the map's one
    // exportable layer); none for a map shown whole. A layer that declares no kind of shape is
    // read at open to find the kinds its features have, unless the run names it with its kind
    // ("roads LineString"), which reads only the features of that kind, or does not name it,
    // which reads it as it is and fails at a feature of another kind than its first.
    std::optional<std::vector<std::string>> layerNames;
};

} // namespace tarnwick::gdal
