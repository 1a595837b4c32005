/*
 * Opens the datasets, then walks them in the given order to build the map's layers, its spatial
 * reference and the list of files behind it. OpenAll finishes before the walk starts, so a path
 * that fails to open stops the call before any layer exists. One SpatialReferences cache serves
 * the whole call, which lets layers of different datasets share a reference object. Without a
 * mapSrs, the first non-null reference met in the walk becomes the map's.
 */
#include "platform/gdal/GdalMapDocument.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/SecretMask.h"
#include "platform/gdal/GdalDataset.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/gdal/GdalFeatureClass.h"
#include "platform/gdal/GdalFeatureLayer.h"
#include "platform/gdal/GdalGroupLayer.h"
#include "platform/gdal/GdalRasterLayer.h"
#include "platform/geometry/SpatialReference.h"

#include <gdal_priv.h>
#include <map>
#include <ogrsf_frmts.h>

namespace tarnwick::gdal {

namespace {

// GeoPackage's placeholders for "no reference", which GDAL hands out as references.
bool IsUndefined(const OGRSpatialReference& reference) {
    // GetName() gives null for a reference without content, hence the test; EQUAL ignores case.
    const char* name = reference.GetName();
    return name != nullptr &&
           (EQUAL(name, "Undefined geographic SRS") || EQUAL(name, "Undefined Cartesian SRS"));
}

struct OpenedDataset {
    std::string path;
    std::string shown; // for messages, its secrets masked
    DatasetPtr dataset;
};

// One object per distinct definition, so that layers in the same reference share it and
// projections between them are seen to be no-ops.
class SpatialReferences {
public:
    // Gives null for a missing or undefined reference, so callers must expect null; owner only
    // serves the error messages.
    std::shared_ptr<ISpatialReference> Of(const OGRSpatialReference* reference,
                                          const std::string& owner) {
        GdalErrorCollector errors;
        if (reference == nullptr || IsUndefined(*reference)) {
            return nullptr;
        }
        char* text = nullptr;
        const char* const options[] = {"FORMAT=WKT2_2019", nullptr};
        if (reference->exportToWkt(&text, options) != OGRERR_NONE || text == nullptr) {
            // A failed export can still have allocated the text, and CPLFree accepts null, so both
            // failures pass through here.
            CPLFree(text);
            Raise(errors::kProjectionError, kGdalSource,
                  "Cannot read the spatial reference of " + owner + ": " + errors.Message());
        }
        // Copied so that GDAL's buffer can be freed before FromDefinition, which may throw.
        const std::string wkt = text;
        CPLFree(text);
        // The key is the whole WKT2 text: two references share an object only when their texts
        // match exactly.
        auto found = known_.find(wkt);
        if (found != known_.end()) {
            return found->second;
        }
        std::shared_ptr<ISpatialReference> made;
        try {
            made = geometry::SpatialReference::FromDefinition(wkt);
        } catch (const Error& e) {
            Raise(errors::kProjectionError, kGdalSource,
                  "The spatial reference of " + owner + " is not understood: " + e.Description());
        }
        // Reached only when the definition was understood, so a failure leaves nothing in the
        // cache.
        known_.emplace(wkt, made);
        return made;
    }

private:
    std::map<std::string, std::shared_ptr<ISpatialReference>> known_;
};

std::vector<OpenedDataset> OpenAll(const std::vector<std::string>& paths) {
    std::vector<OpenedDataset> opened;
    for (const std::string& path : paths) {
        DatasetPtr dataset = OpenDataset(path);
        // Both counts must be zero to refuse a dataset. The walk in OpenDatasets relies on this:
        // there, no vector layers means raster bands.
        if (dataset->GetLayerCount() == 0 && dataset->GetRasterCount() == 0) {
            Raise(errors::kDatasetOpenError, kGdalSource,
                  "The dataset '" + MaskSecrets(path) + "' has no layers");
        }
        opened.push_back({path, MaskSecrets(path), std::move(dataset)});
    }
    return opened;
}

std::shared_ptr<ISpatialReference> MapReference(const std::string& mapSrs) {
    return geometry::SpatialReference::FromUserInput(mapSrs, "The map's spatial reference");
}

} // namespace

std::shared_ptr<GdalMapDocument> OpenDatasets(const std::vector<std::string>& paths,
                                              const std::string& mapSrs) {
    // Whatever GDAL says outside the narrower collectors below is not for standard error.
    GdalErrorCollector quiet;
    // The datasets come before mapSrs is parsed, so when both are bad the dataset's error is the
    // one raised.
    std::vector<OpenedDataset> opened = OpenAll(paths);
    std::shared_ptr<ISpatialReference> mapReference =
        mapSrs.empty() ? nullptr : MapReference(mapSrs);

    SpatialReferences references;
    std::vector<std::shared_ptr<ILayer>> layers;
    std::vector<std::string> files;
    for (OpenedDataset& entry : opened) {
        // The caller owns this list, and it is null for a dataset without files; CSLDestroy
        // accepts null too.
        char** list = entry.dataset->GetFileList();
        for (char** file = list; file != nullptr && *file != nullptr; ++file) {
            files.emplace_back(*file);
        }
        CSLDestroy(list);
        const int count = entry.dataset->GetLayerCount();
        if (count == 0) {
            // Read even when the map already has its reference, so a raster whose reference cannot
            // be understood raises either way.
            auto reference = references.Of(entry.dataset->GetSpatialRef(), "'" + entry.shown + "'");
            if (!mapReference) {
                mapReference = reference;
            }
            layers.push_back(std::make_shared<GdalRasterLayer>(DatasetName(entry.path)));
            continue;
        }
        std::vector<std::shared_ptr<ILayer>> members;
        for (int i = 0; i < count; ++i) {
            OGRLayer* layer = entry.dataset->GetLayer(i);
            auto reference =
                references.Of(layer->GetSpatialRef(), "layer '" + std::string(layer->GetName()) +
                                                          "' of '" + entry.shown + "'");
            // Must come before the std::move below, which leaves reference empty.
            if (!mapReference) {
                mapReference = reference;
            }
            members.push_back(std::make_shared<GdalFeatureLayer>(
                GdalFeatureClass::Open(entry.dataset, entry.path, i, std::move(reference))));
        }
        // A file with one layer followed by a file with three gives two top-level layers: a
        // feature layer, then a group of three.
        if (members.size() == 1) {
            layers.push_back(std::move(members.front()));
        } else {
            layers.push_back(
                std::make_shared<GdalGroupLayer>(DatasetName(entry.path), std::move(members)));
        }
    }
    // mapReference is still null here when mapSrs was empty and no layer had a usable reference;
    // the map then returns null from SpatialReference().
    return std::make_shared<GdalMapDocument>(
        std::make_shared<GdalMap>(std::move(layers), std::move(mapReference)), std::move(files));
}

} // namespace tarnwick::gdal
