#pragma once
// Small datasets for the desktop host's tests, made in a scratch folder with GDAL's own tools.

#include "tests/support/ScratchFolder.h"

#include <string>
#include <vector>

namespace tarnwick::desktop::testing {

using tarnwick::testing::RunTool;
using tarnwick::testing::ScratchFolder;

// roads.gpkg: one polyline layer "roads" (name: Main, Mill, Mill Lane), in EPSG:4326.
std::string RoadsDataset(const ScratchFolder& folder);
// network.gpkg: the point layer "wells" and the polyline layer "pipes".
std::string NetworkDataset(const ScratchFolder& folder);
// image.tif: a raster without vector data.
std::string RasterDataset(const ScratchFolder& folder);

} // namespace tarnwick::desktop::testing
