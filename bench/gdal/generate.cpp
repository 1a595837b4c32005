// Writes the benchmark's datasets, the same at every run: polygons.gpkg (1,000,000 polygons of
// 12 to 20 vertices), points.gpkg (1,000,000 points) and lines.gpkg (100,000 paths of 100
// vertices), each one layer named after its file, in EPSG:4326, with the fields id, name, value
// and day.
//
//   bench_gdal_generate DIR [--small]      --small: 10 times fewer features

#include "bench/gdal/Recipe.h"

#include <cstdio>
#include <cstring>
#include <gdal_priv.h>
#include <memory>
#include <ogrsf_frmts.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tarnwick::bench;

namespace {

// Groups many inserts into one transaction, as a commit for each feature would be far slower.
constexpr int64_t kCommitEvery = 100'000;

struct LayerPlan {
    const char* name;
    LayerShape shape;
    int64_t features;
};

// GDAL reports failure by return code; this turns it into an exception that names the step and
// ends the run.
void Check(OGRErr error, const char* what) {
    if (error != OGRERR_NONE) {
        throw std::runtime_error(std::string(what) + ": " + CPLGetLastErrorMsg());
    }
}

// The setters copy the coordinates, so the caller may refill x and y afterwards. Polygon vertices
// must arrive with the ring already closed.
std::unique_ptr<OGRGeometry> MakeGeometry(LayerShape shape, const std::vector<double>& x,
                                          const std::vector<double>& y) {
    const int n = static_cast<int>(x.size());
    switch (shape) {
    case LayerShape::Point:
        return std::make_unique<OGRPoint>(x[0], y[0]);
    case LayerShape::Polygon: {
        auto ring = std::make_unique<OGRLinearRing>();
        ring->setPoints(n, x.data(), y.data());
        auto polygon = std::make_unique<OGRPolygon>();
        // The polygon takes ownership of the ring, hence the release; keeping it in the pointer
        // too would free it twice.
        polygon->addRingDirectly(ring.release());
        return polygon;
    }
    case LayerShape::Line:
        break;
    }
    auto line = std::make_unique<OGRLineString>();
    line->setPoints(n, x.data(), y.data());
    return line;
}

void Generate(const std::string& dir, const LayerPlan& plan) {
    const std::string path = dir + "/" + plan.name + ".gpkg";
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    // Clears away an earlier run's file so that Create starts afresh. On a first run there is
    // nothing to remove, and the result is not looked at.
    VSIUnlink(path.c_str());
    // Zero size and bands with an unknown pixel type ask the driver for a dataset without a
    // raster.
    std::unique_ptr<GDALDataset> dataset(
        driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset) {
        throw std::runtime_error("cannot create " + path + ": " + CPLGetLastErrorMsg());
    }
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    // Makes x the longitude and y the latitude, as MakeVertices supplies them; the authority's own
    // order for EPSG:4326 is latitude first.
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const OGRwkbGeometryType type = plan.shape == LayerShape::Polygon ? wkbPolygon
                                    : plan.shape == LayerShape::Point ? wkbPoint
                                                                      : wkbLineString;
    // No spatial index: the exports read in order, and building one only slows generation.
    const char* options[] = {"SPATIAL_INDEX=NO", "GEOMETRY_NAME=geom", "FID=fid", nullptr};
    // The option list ends with a null pointer, and the cast only fits it to a parameter that is
    // not const. FID=fid names the key column.
    OGRLayer* layer = dataset->CreateLayer(plan.name, &wgs84, type, const_cast<char**>(options));
    if (layer == nullptr) {
        throw std::runtime_error("cannot create the layer " + std::string(plan.name));
    }
    OGRFieldDefn id("id", OFTInteger);
    OGRFieldDefn name("name", OFTString);
    OGRFieldDefn value("value", OFTReal);
    OGRFieldDefn day("day", OFTDate);
    // The order here fixes the indices 0 to 3 used by SetField below and by the floor program when
    // it reads.
    for (OGRFieldDefn* field : {&id, &name, &value, &day}) {
        Check(layer->CreateField(field), "CreateField");
    }

    std::vector<double> x;
    std::vector<double> y;
    Check(dataset->StartTransaction(), "StartTransaction");
    for (int64_t index = 0; index < plan.features; ++index) {
        OGRFeature feature(layer->GetLayerDefn());
        // The id counts from 1 and is the same number that FeatureName puts in the name.
        feature.SetField(0, static_cast<int>(index + 1));
        feature.SetField(1, FeatureName(plan.shape, index).c_str());
        feature.SetField(2, FeatureValue(index));
        const Day d = FeatureDay(index);
        feature.SetField(3, d.year, d.month, d.day);
        MakeVertices(plan.shape, index, x, y);
        // The feature takes ownership of the geometry and frees it at the end of the iteration.
        feature.SetGeometryDirectly(MakeGeometry(plan.shape, x, y).release());
        Check(layer->CreateFeature(&feature), "CreateFeature");
        // Index 99,999 commits the first 100,000 features and opens the next transaction, so one
        // is always open for the following insert.
        if ((index + 1) % kCommitEvery == 0) {
            Check(dataset->CommitTransaction(), "CommitTransaction");
            Check(dataset->StartTransaction(), "StartTransaction");
        }
    }
    // Commits the remainder. When the count is a multiple of kCommitEvery, this last transaction
    // is empty.
    Check(dataset->CommitTransaction(), "CommitTransaction");
    // Closes the dataset, so the line below is printed only once the file has been let go.
    dataset.reset();
    std::printf("%s: %lld features\n", path.c_str(), static_cast<long long>(plan.features));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--small") != 0) || argc > 3) {
        std::fprintf(stderr, "usage: %s DIR [--small]\n", argv[0]);
        return 2;
    }
    // With --small the layers have 100,000, 100,000 and 10,000 features; the last never reaches a
    // commit inside the loop.
    const int64_t scale = argc == 3 ? 10 : 1;
    try {
        GDALAllRegister();
        // Must be set before the datasets are opened. SQLite then does not wait for the disk, so a
        // system crash could damage a file, which another run can make again.
        CPLSetConfigOption("OGR_SQLITE_SYNCHRONOUS", "OFF");
        for (const LayerPlan& plan : {LayerPlan{"polygons", LayerShape::Polygon, 1'000'000},
                                      LayerPlan{"points", LayerShape::Point, 1'000'000},
                                      LayerPlan{"lines", LayerShape::Line, 100'000}}) {
            // The listed plans are const, so a new one carries the scaled count.
            Generate(argv[1], {plan.name, plan.shape, plan.features / scale});
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_gdal_generate: %s\n", error.what());
        return 1;
    }
    return 0;
}
