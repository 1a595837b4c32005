// The floor of the export benchmark: the same layer read through GDAL, every vertex projected
// through PROJ from EPSG:4326 to EPSG:3857 by the same means as the host's (PROJ's pipeline
// without its unit conversion steps, LeanPipeline.h), the same measures computed and the same
// text written, in one loop with nothing between the steps.
//
//   bench_gdal_floor DATASET LAYER txt|xml vertices|features OUTPUT

#include "bench/gdal/FloorLines.h"
#include "bench/writers/OutputBuffer.h"
#include "platform/geometry/LeanPipeline.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ogrsf_frmts.h>
#include <proj.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tarnwick::bench;

namespace {

using tarnwick::geometry::LeanPipeline;
using tarnwick::geometry::PjDeleter;

// EPSG:4326 declares latitude before longitude, so the operation is normalised to take x as
// longitude and y as latitude, the order GDAL's vertices are passed in. PROJ returns the
// normalised operation as a separate object, so both have an owner. A failure at any of the three
// steps leaves lean.pj empty and ends in the one throw below.
LeanPipeline MakeOperation() {
    std::unique_ptr<PJ, PjDeleter> declared(
        proj_create_crs_to_crs(nullptr, "EPSG:4326", "EPSG:3857", nullptr));
    std::unique_ptr<PJ, PjDeleter> normalised(
        declared ? proj_normalize_for_visualization(nullptr, declared.get()) : nullptr);
    LeanPipeline lean;
    if (normalised) {
        lean = tarnwick::geometry::MakeLeanPipeline(nullptr, normalised.get());
    }
    if (!lean.pj) {
        throw std::runtime_error("PROJ has no operation from EPSG:4326 to EPSG:3857");
    }
    return lean;
}

// Applies a LeanPipeline factor to the first count vertices in place; a factor of 1 costs no pass
// over them.
void Scale(std::vector<double>& x, std::vector<double>& y, int count, double factor) {
    if (factor == 1) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        x[static_cast<size_t>(i)] *= factor;
        y[static_cast<size_t>(i)] *= factor;
    }
}

// wkbFlatten drops the Z and M flags, so a polygon layer with heights still maps to Polygon.
// Multi-part and unknown types throw.
FloorKind KindOf(OGRwkbGeometryType type) {
    switch (wkbFlatten(type)) {
    case wkbPoint:
        return FloorKind::Point;
    case wkbLineString:
        return FloorKind::Line;
    case wkbPolygon:
        return FloorKind::Polygon;
    default:
        break;
    }
    throw std::runtime_error("the floor reads points, line strings and polygons only");
}

// The shoelace sums about the first vertex, which keeps large projected coordinates precise.
void MeasureRing(FloorFeature& f) {
    const double ox = f.x[0];
    const double oy = f.y[0];
    double area2 = 0;
    double x6 = 0;
    double y6 = 0;
    // The ring repeats its first vertex at the end, so stopping one short of count still covers
    // the closing edge.
    for (int i = 0; i + 1 < f.count; ++i) {
        const double x0 = f.x[i] - ox;
        const double y0 = f.y[i] - oy;
        const double x1 = f.x[i + 1] - ox;
        const double y1 = f.y[i + 1] - oy;
        // For the square (0,0) (2,0) (2,2) (0,2) (0,0) the crosses are 0, 4, 4, 0, so area2 is 8
        // and x6 is 16 + 8 = 24: area 4 and centroid x 24 / (3 * 8) = 1.
        const double cross = x0 * y1 - x1 * y0;
        area2 += cross;
        x6 += (x0 + x1) * cross;
        y6 += (y0 + y1) * cross;
    }
    // A clockwise ring makes area2 negative. Only the area drops the sign; the centroid divides by
    // the signed sum, because x6 and y6 carry the same sign and the two cancel.
    f.area = std::fabs(area2) / 2;
    f.centroidX = ox + x6 / (3 * area2);
    f.centroidY = oy + y6 / (3 * area2);
}

// For a ring this is the perimeter, as the closing repeat supplies the last edge. Fewer than two
// vertices give 0.
double PathLength(const FloorFeature& f) {
    double length = 0;
    for (int i = 0; i + 1 < f.count; ++i) {
        const double dx = f.x[i + 1] - f.x[i];
        const double dy = f.y[i + 1] - f.y[i];
        length += std::sqrt(dx * dx + dy * dy);
    }
    return length;
}

// The generated polygons have no holes, so the exterior ring is the whole shape.
int ReadVertices(const OGRGeometry& geometry, FloorKind kind, std::vector<double>& x,
                 std::vector<double>& y) {
    if (kind == FloorKind::Point) {
        const OGRPoint* point = geometry.toPoint();
        x[0] = point->getX();
        y[0] = point->getY();
        return 1;
    }
    const OGRSimpleCurve* curve = kind == FloorKind::Polygon
                                      ? geometry.toPolygon()->getExteriorRing()
                                      : static_cast<const OGRSimpleCurve*>(geometry.toLineString());
    const int n = curve->getNumPoints();
    // The arrays only grow, and together, so they may hold leftovers of a longer feature past n;
    // the returned count alone says which entries are valid.
    if (static_cast<size_t>(n) > x.size()) {
        x.resize(static_cast<size_t>(n));
        y.resize(static_cast<size_t>(n));
    }
    curve->getPoints(x.data(), sizeof(double), y.data(), sizeof(double));
    return n;
}

void Run(const char* datasetPath, const char* layerName, bool xml, bool vertices,
         const char* outputPath) {
    // The dataset owns the layer, so it has to outlive the whole reading loop.
    std::unique_ptr<GDALDataset> dataset(
        GDALDataset::Open(datasetPath, GDAL_OF_VECTOR | GDAL_OF_READONLY));
    OGRLayer* layer = dataset ? dataset->GetLayerByName(layerName) : nullptr;
    if (layer == nullptr) {
        throw std::runtime_error(std::string("cannot open ") + datasetPath + " / " + layerName);
    }
    const FloorKind kind = KindOf(layer->GetGeomType());
    const LeanPipeline operation = MakeOperation();
    // Opening the output truncates it, so this waits until the layer, its geometry type and the
    // projection have all been accepted.
    OutputBuffer out(outputPath);
    auto lines = xml ? MakeXmlLines(out, kind, vertices) : MakeTextLines(out, kind, vertices);

    lines->Header();
    std::vector<double> x(256);
    std::vector<double> y(256);
    FloorFeature f;
    layer->ResetReading();
    // Each feature lives until the next has been fetched; anything pointing into it is good for
    // one pass only.
    for (OGRFeatureUniquePtr feature(layer->GetNextFeature()); feature;
         feature.reset(layer->GetNextFeature())) {
        const OGRGeometry* geometry = feature->GetGeometryRef();
        f.count = geometry ? ReadVertices(*geometry, kind, x, y) : 0;
        // The two Scale calls stand in for the unit conversion steps left out of the pipeline, so
        // they must enclose the transform in this order.
        Scale(x, y, f.count, operation.before);
        // Projects in place: x and y are separate packed arrays, hence a stride of one double. The
        // null arrays of length 0 make PROJ take height and time as 0.
        proj_trans_generic(operation.pj.get(), PJ_FWD, x.data(), sizeof(double),
                           static_cast<size_t>(f.count), y.data(), sizeof(double),
                           static_cast<size_t>(f.count), nullptr, 0, 0, nullptr, 0, 0);
        Scale(x, y, f.count, operation.after);
        // Set anew for each feature, since ReadVertices may have moved the arrays by resizing
        // them.
        f.x = x.data();
        f.y = y.data();
        // MeasureRing reads vertex 0 before its loop, so an empty shape must not reach it.
        if (kind == FloorKind::Polygon && f.count > 0) {
            MeasureRing(f);
        }
        if (kind != FloorKind::Point) {
            f.length = PathLength(f);
        }
        // Fields are read by position, so the layer must declare id, name, value and day in that
        // order. The name is a view of text GDAL holds, so it has to be written before the loop
        // moves on.
        f.fid = feature->GetFID();
        f.id = feature->GetFieldAsInteger(0);
        f.name = feature->GetFieldAsString(1);
        f.value = feature->GetFieldAsDouble(2);
        const OGRField* day = feature->GetRawFieldRef(3);
        f.year = day->Date.Year;
        f.month = day->Date.Month;
        f.day = day->Date.Day;
        lines->Feature(f);
    }
    lines->Footer();
    // Close writes out what is still buffered and syncs it. The buffer's destructor only closes
    // the descriptor, so without this call the last lines would be lost.
    out.Close();
}

} // namespace

int main(int argc, char** argv) {
    // The count of 6 includes the program name. Bad usage exits with 2, a failed run with 1.
    if (argc != 6 || (std::strcmp(argv[3], "txt") != 0 && std::strcmp(argv[3], "xml") != 0) ||
        (std::strcmp(argv[4], "vertices") != 0 && std::strcmp(argv[4], "features") != 0)) {
        std::fprintf(stderr, "usage: %s DATASET LAYER txt|xml vertices|features OUTPUT\n", argv[0]);
        return 2;
    }
    try {
        // GDAL can open no dataset until its drivers are registered.
        GDALAllRegister();
        Run(argv[1], argv[2], std::strcmp(argv[3], "xml") == 0,
            std::strcmp(argv[4], "vertices") == 0, argv[5]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_gdal_floor: %s\n", error.what());
        return 1;
    }
    return 0;
}
