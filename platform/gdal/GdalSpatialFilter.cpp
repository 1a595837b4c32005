/*
 * Turns a box into a closed polygon ring with extra points along its edges and, when both sides
 * have a reference, carries that ring point by point into the layer's. The box's reference text
 * passes through the map's own parser before GDAL gets the resulting definition. GDAL's messages
 * are collected along the way to explain a refusal.
 */
#include "platform/gdal/GdalSpatialFilter.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/geometry/SpatialReference.h"

#include <ogr_geometry.h>
#include <ogr_spatialref.h>

namespace tarnwick::gdal {

namespace {

// Points along each edge: a box some degrees wide bends in most projections.
constexpr int kEdgePoints = 32;

std::unique_ptr<OGRPolygon> BoxPolygon(const SpatialFilterBox& box) {
    auto ring = std::make_unique<OGRLinearRing>();
    const double corners[5][2] = {{box.minX, box.minY},
                                  {box.maxX, box.minY},
                                  {box.maxX, box.maxY},
                                  {box.minX, box.maxY},
                                  {box.minX, box.minY}};
    // Each edge adds its start but not its end, which the next edge adds, so no corner is doubled.
    // An edge from x 0 to 64 gives 0, 2, 4 and so on to 62; four edges make 128 points.
    for (int edge = 0; edge < 4; ++edge) {
        for (int i = 0; i < kEdgePoints; ++i) {
            const double t = static_cast<double>(i) / kEdgePoints;
            ring->addPoint(corners[edge][0] + t * (corners[edge + 1][0] - corners[edge][0]),
                           corners[edge][1] + t * (corners[edge + 1][1] - corners[edge][1]));
        }
    }
    // Point 129 repeats the first exactly, which closes the ring.
    ring->addPoint(box.minX, box.minY);
    auto polygon = std::make_unique<OGRPolygon>();
    polygon->addRingDirectly(ring.release());
    return polygon;
}

} // namespace

std::shared_ptr<const OGRGeometry> SpatialFilterFor(const SpatialFilterBox& box,
                                                    const OGRSpatialReference* layerReference,
                                                    const std::string& layerShown) {
    std::unique_ptr<OGRPolygon> polygon = BoxPolygon(box);
    if (box.srs.empty() || layerReference == nullptr) {
        return polygon;
    }
    const std::string definition =
        geometry::SpatialReference::FromUserInput(box.srs, "The spatial filter's reference")
            ->Definition();
    GdalErrorCollector errors;
    OGRSpatialReference boxReference;
    if (boxReference.SetFromUserInput(definition.c_str()) != OGRERR_NONE) {
        Raise(errors::kProjectionError, kGdalSource,
              "The spatial filter's reference '" + box.srs +
                  "' is not understood: " + errors.Message());
    }
    // Keeps x as the longitude whatever order the authority defines. Without it a box of x 10 to
    // 20 in EPSG:4326 would be read as latitudes 10 to 20.
    boxReference.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // The layer's own axis order: its features' coordinates come in it.
    OGRSpatialReference target(*layerReference);
    polygon->assignSpatialReference(&boxReference);
    if (polygon->transformTo(&target) != OGRERR_NONE) {
        Raise(errors::kProjectionError, kGdalSource,
              "The spatial filter's box cannot be taken into the reference of " + layerShown +
                  ": " + errors.Message());
    }
    // Both references are locals of this function, so the polygon must not carry one out.
    polygon->assignSpatialReference(nullptr);
    return polygon;
}

} // namespace tarnwick::gdal
