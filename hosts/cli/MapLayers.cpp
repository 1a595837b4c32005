#include "hosts/cli/MapLayers.h"

#include "platform/IFeatureClass.h"
#include "platform/IFeatureCursor.h"
#include "platform/IGeometry.h"
#include "platform/QuotedName.h"
#include "platform/gdal/ListedCount.h"
#include "platform/geometry/SameReference.h"

namespace tarnwick::cli {

namespace {

MapLayer Entry(std::shared_ptr<ILayer> layer, std::string group) {
    MapLayer entry{layer, QueryInterface<IFeatureLayer>(layer), std::move(group), layer->Name()};
    auto featureClass = entry.featureLayer ? entry.featureLayer->FeatureClass() : nullptr;
    entry.kind = featureClass ? KindOfShapeType(featureClass->ShapeType()) : -1;
    return entry;
}

} // namespace

std::vector<MapLayer> WalkLayers(IMap& map) {
    std::vector<MapLayer> layers;
    const int32_t count = map.LayerCount();
    for (int32_t i = 0; i < count; ++i) {
        auto layer = map.Layer(i);
        if (auto group = QueryInterface<IGroupLayer>(layer)) {
            auto composite = QueryInterface<ICompositeLayer>(layer);
            const std::string groupName = layer->Name();
            const int32_t members = composite->Count();
            for (int32_t j = 0; j < members; ++j) {
                layers.push_back(Entry(composite->Layer(j), groupName));
            }
        } else {
            layers.push_back(Entry(layer, ""));
        }
    }
    return layers;
}

// Multipoints share kind 0 with points. The numbers have to agree with the cases of KindName,
// where -1 falls to the default, "not exportable".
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

// The map model's own names where it has them, so that a user finds them in its tools; the type
// code alone cannot tell a 64-bit integer from a 32-bit one.
std::string FieldTypeName(IFields& fields, int32_t index, int32_t type) {
    if (auto* named = dynamic_cast<IFieldTypeNames*>(&fields)) {
        std::string name = named->TypeName(index);
        if (!name.empty()) {
            return name;
        }
    }
    switch (type) {
    case field_type::kSmallInteger:
        return "Integer(Int16)";
    case field_type::kInteger:
        return "Integer";
    case field_type::kSingle:
        return "Real(Float32)";
    case field_type::kDouble:
        return "Real";
    case field_type::kString:
        return "String";
    case field_type::kDate:
        return "Date";
    case field_type::kOID:
        return "object ID";
    case field_type::kGeometry:
        return "geometry";
    case field_type::kBlob:
        return "Binary";
    default:
        return "other";
    }
}

std::shared_ptr<ISpatialReference> StoredReference(const MapLayer& entry) {
    auto featureClass = entry.featureLayer ? entry.featureLayer->FeatureClass() : nullptr;
    auto geoDataset = QueryInterface<IGeoDataset>(featureClass);
    return geoDataset ? geoDataset->SpatialReference() : nullptr;
}

void PrintMap(IMap& map, std::ostream& out) {
    // Each line is made whole before it is written: a layer that cannot be read stops the
    // listing between lines, never inside one.
    auto reference = map.SpatialReference();
    out << "Spatial reference: "
        << (reference && !reference->Definition().empty() ? reference->Name() : "none") << "\n";
    for (const MapLayer& entry : WalkLayers(map)) {
        const std::string indent = entry.group.empty() ? "" : "  ";
        // Names escaped as messages show them, each on its line whatever it holds.
        std::string line = indent + EscapedName(entry.layer->Name());
        if (!entry.group.empty()) {
            line += "  (group " + EscapedName(entry.group) + ")";
        }
        auto featureClass = entry.featureLayer ? entry.featureLayer->FeatureClass() : nullptr;
        if (!featureClass) {
            out << line << "  not exportable\n";
            continue;
        }
        line += std::string("  ") + KindName(KindOfShapeType(featureClass->ShapeType()));
        // A listing reads what it must to count, as GDAL's tools do; an export does not.
        const int64_t count = gdal::ListedCount(*featureClass);
        if (count >= 0) {
            line += "  " + std::to_string(count) + (count == 1 ? " feature" : " features");
        }
        // A layer stored in another reference is projected into the map's: say from which.
        auto own = StoredReference(entry);
        if (own && !own->Definition().empty() &&
            !(reference && geometry::SameReference(*own, *reference))) {
            line += "  reference " + own->Name();
        }
        out << line << "\n";
        auto fields = featureClass->Fields();
        for (int32_t f = 0; f < fields->FieldCount(); ++f) {
            auto field = fields->Field(f);
            line = indent + "    " + EscapedName(field->AliasName()) + " (" +
                   FieldTypeName(*fields, f, field->Type()) + ", type " +
                   std::to_string(field->Type()) +
                   (field->Type() > field_type::kOID ? ", not listed" : "") + ")";
            if (field->AliasName() != field->Name()) {
                line += "  name " + EscapedName(field->Name());
            }
            out << line << "\n";
        }
    }
}

} // namespace tarnwick::cli
