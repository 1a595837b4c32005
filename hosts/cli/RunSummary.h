#pragma once
// The line that ends a good run on a terminal: what was written where, and in which units the
// measures are, with a warning when they are degrees.

#include "platform/geometry/ReferenceUnits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::cli {

// The map's reference as the line names it and its measures' unit.
using MapReference = geometry::ReferenceUnits;

struct RunFigures {
    int64_t features = 0;
    std::optional<int64_t> vertexRows{}; // with vertices, the rows or lines they took
    std::string output{};
    bool geodesic = false; // measures on the ellipsoid, in metres whatever the reference
};

// "177 features to ne.xlsx; map reference EPSG:6933 (metre): Area in square metres".
std::string SummaryLine(const RunFigures& figures, const std::optional<MapReference>& reference);

// The figures of a good run for a program that runs this one: "done 7 23" (features, rows).
std::string NumericFiguresLine(int64_t features, int64_t rows);

// What each layer of a run of several gave: RunFigures' output is the layer's file, or empty when
// the layers share one workbook.
struct LayerSummary {
    std::string layer;
    RunFigures figures;
};

// "12 features of 2 layers to out.xlsx: parcels 7, roads 5 (9 vertex rows); map reference ...",
// or with a file a layer, "...: parcels 7 to out-parcels.txt, roads 5 to out-roads.txt; ...".
std::string LayersSummaryLine(const std::vector<LayerSummary>& layers, const std::string& workbook,
                              bool geodesic, const std::optional<MapReference>& reference);

} // namespace tarnwick::cli
