#pragma once
// The feature layers of a map as the dialog sees them: top-level layers and the members of
// top-level groups, in map order.

#include "platform/ILayer.h"
#include "platform/IMap.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tarnwick::cli {

struct MapLayer {
    std::shared_ptr<ILayer> layer;
    std::shared_ptr<IFeatureLayer> featureLayer; // none for layers of other kinds
    std::string group;                           // empty at top level
    std::string name;
    int kind = -1; // KindOfShapeType of its feature class; -1 for other layers
};

// Each layer's name and kind read once.
std::vector<MapLayer> WalkLayers(IMap& map);

// 0 point, 1 polyline, 2 polygon; -1 when the shape type cannot be exported.
int KindOfShapeType(int32_t shapeType);
const char* KindName(int kind);

// The reference the layer's shapes are stored in; none when its source states none.
std::shared_ptr<ISpatialReference> StoredReference(const MapLayer& entry);

// Prints the map as the dialog would see it.
void PrintMap(IMap& map, std::ostream& out);

} // namespace tarnwick::cli
