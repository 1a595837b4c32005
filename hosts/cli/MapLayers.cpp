#include "hosts/cli/MapLayers.h"

#include "platform/IFeatureClass.h"
#include "platform/IFeatureCursor.h"
#include "platform/IGeometry.h"

namespace tarnwick::cli {

std::vector<MapLayer> WalkLayers(IMap& map) {
    std::vector<MapLayer> layers;
    for (int32_t i = 0; i < map.LayerCount(); ++i) {
        auto layer = map.Layer(i);
        if (auto group = QueryInterface<IGroupLayer>(layer)) {
            auto composite = QueryInterface<ICompositeLayer>(layer);
            for (int32_t j = 0; j < composite->Count(); ++j) {
                auto member = composite->Layer(j);
                layers.push_back({member, QueryInterface<IFeatureLayer>(member), layer->Name()});
            }
        } else {
            layers.push_back({layer, QueryInterface<IFeatureLayer>(layer), ""});
        }
    }
    return layers;
}

int KindOfShapeType(int32_t shapeType) {
    switch (shapeType) {
    case geometry_type::kPoint:
    case geometry_type::kMultipoint:
        return 0;
    case geometry_type::kPolyline:
        return 1;
    case geometry_type::kPolygon:
        return 2;
    default:
        return -1;
    }
}

const char* KindName(int kind) {
    switch (kind) {
    case 0:
        return "Point";
    case 1:
        return "Polyline";
    case 2:
        return "Polygon";
    default:
        return "not exportable";
    }
}

void PrintMap(IMap& map, std::ostream& out) {
    auto reference = map.SpatialReference();
    out << "Spatial reference: "
        << (reference && !reference->Definition().empty() ? reference->Name() : "none") << "\n";
    for (const MapLayer& entry : WalkLayers(map)) {
        const std::string indent = entry.group.empty() ? "" : "  ";
        out << indent << entry.layer->Name();
        if (!entry.group.empty()) {
            out << "  (group " << entry.group << ")";
        }
        auto featureClass = entry.featureLayer ? entry.featureLayer->FeatureClass() : nullptr;
        if (!featureClass) {
            out << "  not exportable\n";
            continue;
        }
        out << "  " << KindName(KindOfShapeType(featureClass->ShapeType()));
        const int64_t count = featureClass->FeatureCount(nullptr);
        if (count >= 0) {
            out << "  " << count << (count == 1 ? " feature" : " features");
        }
        out << "\n";
        auto fields = featureClass->Fields();
        for (int32_t f = 0; f < fields->FieldCount(); ++f) {
            auto field = fields->Field(f);
            out << indent << "    " << field->AliasName() << " (type " << field->Type()
                << (field->Type() > field_type::kOID ? ", not listed" : "") << ")";
            if (field->AliasName() != field->Name()) {
                out << "  name " << field->Name();
            }
            out << "\n";
        }
    }
}

} // namespace tarnwick::cli
