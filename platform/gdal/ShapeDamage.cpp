/*
 * Traces a shape GDAL could not read to its feature and words a message naming it. Damage heard
 * while a dataset opens is noted in that dataset's metadata, where Start finds it and, with the
 * driver's name, chooses how Damage will look: one search of the source, a check of each read, or
 * a second read of features that came without a shape. The note must therefore be made before
 * Start, and Start must run before Damage, which reports nothing until then.
 */
#include "platform/gdal/ShapeDamage.h"

#include "platform/gdal/GdalFeature.h"

#include <cpl_json.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace tarnwick::gdal {

namespace {

// A metadata domain of its own keeps the note apart from the items the driver or the file
// supplies.
constexpr const char* kDomain = "TARNWICK2XL_READING";
constexpr const char* kDamageItem = "SHAPE_DAMAGE_AT_OPEN";

bool DriverIs(GDALDataset& dataset, const char* name) {
    const char* driver = dataset.GetDriverName();
    return driver != nullptr && EQUAL(driver, name);
}

std::string FeatureName(const GdalLayerInfo& info, int64_t fid) {
    return "feature " + std::to_string(fid) + " of " + info.Describe();
}

// The first feature that `reading` passes (its attribute and spatial filters) whose stored
// geometry, parsed alone, GDAL cannot read; each feature then carries its own text.
std::optional<std::string> SearchGeoJson(const GdalLayerInfo& info, OGRLayer& reading) {
    GdalErrorCollector quiet; // what GDAL says of the file again was said already
    const char* const allowed[] = {"GeoJSON", nullptr};
    // Makes the driver keep each feature's source text; without it GetNativeData would give null
    // and the loop would skip every feature.
    const char* const options[] = {"NATIVE_DATA=YES", nullptr};
    // A second dataset, because setting filters and iterating on `reading` itself would disturb
    // the walk its caller is making.
    std::unique_ptr<GDALDataset> dataset(GDALDataset::Open(
        info.datasetPath.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, allowed, options));
    OGRLayer* layer = dataset ? dataset->GetLayer(info.layerIndex) : nullptr;
    if (layer == nullptr) {
        return std::nullopt;
    }
    // Damage in a feature the filters leave out is not reported. Either filter may be null, which
    // OGR takes as none.
    layer->SetAttributeFilter(reading.GetAttrQueryString());
    layer->SetSpatialFilter(reading.GetSpatialFilter());
    for (const auto& feature : *layer) {
        const char* text = feature->GetNativeData();
        CPLJSONDocument document;
        if (text == nullptr || !document.LoadMemory(text)) {
            continue;
        }
        const CPLJSONObject geometry = document.GetRoot().GetObj("geometry");
        if (!geometry.IsValid() || geometry.GetType() == CPLJSONObject::Type::Null) {
            continue; // no shape stored
        }
        // Made afresh for each geometry, so that a message belongs to this feature and not to an
        // earlier one.
        GdalErrorCollector parsing(GdalErrorCollector::Debug::Caught);
        // Parsed only for the messages it provokes; the shape itself is thrown away.
        const std::unique_ptr<OGRGeometry> shape(OGRGeometryFactory::createFromGeoJson(geometry));
        if (parsing.Failed() || parsing.ReadADamagedShape()) {
            return "Cannot read the shape of " + FeatureName(info, feature->GetFID()) + ": " +
                   parsing.Message();
        }
    }
    return std::nullopt;
}

} // namespace

void NoteShapeDamageAtOpen(GDALDataset& dataset, const GdalErrorCollector& opening) {
    if (opening.ReadADamagedShape()) {
        dataset.SetMetadataItem(kDamageItem, opening.Message().c_str(), kDomain);
    }
}

void ShapeDamageWatch::Start(GDALDataset& dataset) {
    // Only the first call decides; later ones keep the mode and the note already taken.
    if (mode_ != Mode::Unstarted) {
        return;
    }
    if (const char* noted = dataset.GetMetadataItem(kDamageItem, kDomain)) {
        damageNoted_ = true;
        notedAtOpen_ = noted;
        // GeoJSON can be searched through its features' own text. With other drivers, the feature
        // is found only if GDAL complains again as it is read.
        mode_ = DriverIs(dataset, "GeoJSON") ? Mode::Search : Mode::EveryRead;
    } else {
        mode_ = DriverIs(dataset, "ESRI Shapefile") ? Mode::NullShapes : Mode::None;
    }
}

std::optional<std::string> ShapeDamageWatch::Damage(const GdalLayerInfo& info, OGRLayer& layer,
                                                    const OGRFeature* feature,
                                                    const GdalErrorCollector& read) {
    switch (mode_) {
    case Mode::Search: {
        mode_ = Mode::None; // one search covers every feature of the layer
        auto found = SearchGeoJson(info, layer);
        if (found) {
            damageNoted_ = false;
        }
        return found;
    }
    case Mode::EveryRead:
        // `read` has to cover the reading of this feature alone, or another feature's damage would
        // be reported under this identifier.
        if (feature != nullptr && read.ReadADamagedShape()) {
            return "Cannot read the shape of " + FeatureName(info, feature->GetFID()) + ": " +
                   read.Message();
        }
        return std::nullopt;
    case Mode::NullShapes: {
        // A feature that came with a geometry passes at once, so only those without one cost a
        // second read.
        if (feature == nullptr || feature->GetGeometryRef() != nullptr) {
            return std::nullopt;
        }
        // The shapefile reader tells a damaged record from a null one only in a debug message.
        GdalErrorCollector again(GdalErrorCollector::Debug::Caught);
        const OgrFeaturePtr reread(layer.GetFeature(feature->GetFID()));
        if (again.ReadADamagedShape()) {
            return "Cannot read the shape of " + FeatureName(info, feature->GetFID()) + ": " +
                   again.Message();
        }
        return std::nullopt;
    }
    case Mode::Unstarted:
    case Mode::None:
        break;
    }
    return std::nullopt;
}

std::optional<std::string> ShapeDamageWatch::DamageNotFound(const GdalLayerInfo& info) const {
    // Search and NullShapes give no message here, and neither does a search already made, since it
    // leaves the mode at None.
    if (mode_ != Mode::EveryRead || !damageNoted_) {
        return std::nullopt;
    }
    return "Cannot read every shape of " + info.Describe() + ": GDAL said so when it opened it (" +
           notedAtOpen_ + ") and did not say which feature's it was";
}

} // namespace tarnwick::gdal
