/*
 * Opens datasets with GDAL and turns their layers into the layers of one map. OpenDatasets opens
 * all the paths before it checks the open options or builds a layer, so that an option can be held
 * against the drivers of all the datasets. One LayerBuilder then serves the whole call: it shares
 * reference objects between layers, fills in the map's reference from the first layer that has one
 * when the caller gave none, and remembers whether the named geometry column was met. That last
 * answer is complete only after the final layer, so CheckNamedColumn runs at the end.
 */
#include "platform/gdal/GdalMapDocument.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/QuotedName.h"
#include "platform/SecretMask.h"
#include "platform/gdal/GdalDataset.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/gdal/GdalFeatureClass.h"
#include "platform/gdal/GdalFeatureLayer.h"
#include "platform/gdal/GdalGroupLayer.h"
#include "platform/gdal/GdalRasterLayer.h"
#include "platform/gdal/GdalSpatialFilter.h"
#include "platform/gdal/GdalTypeCodes.h"
#include "platform/geometry/SpatialReference.h"

#include <algorithm>
#include <cpl_minixml.h>
#include <gdal_priv.h>
#include <map>
#include <ogrsf_frmts.h>

namespace tarnwick::gdal {

namespace {

// GeoPackage's placeholders for "no reference", which GDAL hands out as references.
bool IsUndefined(const OGRSpatialReference& reference) {
    const char* name = reference.GetName();
    // EQUAL ignores case. A reference without a name is not taken for a placeholder and goes on to
    // be exported.
    return name != nullptr &&
           (EQUAL(name, "Undefined geographic SRS") || EQUAL(name, "Undefined Cartesian SRS"));
}

// `path` stays as given because layers open the dataset again with it; messages must use `shown`
// instead.
struct OpenedDataset {
    std::string path;
    std::string shown; // for messages, its secrets masked
    DatasetPtr dataset;
};

// One object per distinct definition, so that layers in the same reference share it and
// projections between them are seen to be no-ops.
class SpatialReferences {
public:
    // Returns null for a missing or undefined reference, which callers read as "none". Otherwise
    // the WKT2 text is the key: two layers whose references export to the same text get the same
    // object, while any difference in the text makes a second one.
    std::shared_ptr<ISpatialReference> Of(const OGRSpatialReference* reference,
                                          const std::string& owner) {
        GdalErrorCollector errors;
        if (reference == nullptr || IsUndefined(*reference)) {
            return nullptr;
        }
        char* text = nullptr;
        const char* const options[] = {"FORMAT=WKT2_2019", nullptr};
        if (reference->exportToWkt(&text, options) != OGRERR_NONE || text == nullptr) {
            // The export may leave text behind even when it fails, and Raise does not return, so
            // the text is freed first. CPLFree accepts null.
            CPLFree(text);
            Raise(errors::kProjectionError, kGdalSource,
                  "Cannot read the spatial reference of " + owner + ": " + errors.Message());
        }
        // Copied so that GDAL's buffer can be freed at once, before the steps below that may
        // throw.
        const std::string wkt = text;
        CPLFree(text);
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
        // Reached only when the definition was understood, so a failed one leaves no null entry
        // behind.
        known_.emplace(wkt, made);
        return made;
    }

private:
    std::map<std::string, std::shared_ptr<ISpatialReference>> known_;
};

// Keeps the order of the paths, which becomes the order of the map's layers. One path that fails
// ends the whole call.
std::vector<OpenedDataset> OpenAll(const std::vector<std::string>& paths,
                                   const std::vector<std::string>& openOptions) {
    std::vector<OpenedDataset> opened;
    for (const std::string& path : paths) {
        DatasetPtr dataset = OpenDataset(path, openOptions);
        // Both counts must be zero to refuse: a dataset with raster bands alone passes, and
        // OpenDatasets relies on this when it takes a dataset without vector layers for a raster.
        if (dataset->GetLayerCount() == 0 && dataset->GetRasterCount() == 0) {
            Raise(errors::kDatasetOpenError, kGdalSource,
                  "The dataset " + QuotedName(MaskSecrets(path)) + " has no layers");
        }
        opened.push_back({path, MaskSecrets(path), std::move(dataset)});
    }
    return opened;
}

// The names of the open options a driver takes, from its metadata.
std::vector<std::string> OpenOptionNames(GDALDriver* driver) {
    std::vector<std::string> names;
    const char* list =
        driver != nullptr ? driver->GetMetadataItem(GDAL_DMD_OPENOPTIONLIST) : nullptr;
    // The driver describes its options as XML, a root element with one Option element for each. No
    // driver, no list or text that does not parse leaves the root null and the names empty.
    CPLXMLNode* root = list != nullptr ? CPLParseXMLString(list) : nullptr;
    for (CPLXMLNode* node = root != nullptr ? root->psChild : nullptr; node != nullptr;
         node = node->psNext) {
        // Attributes and text are child nodes too in this tree, hence the check of the node type
        // before the name.
        if (node->eType == CXT_Element && EQUAL(node->pszValue, "Option")) {
            if (const char* name = CPLGetXMLValue(node, "name", nullptr)) {
                // Copied, because `name` points into the tree destroyed below.
                names.emplace_back(name);
            }
        }
    }
    CPLDestroyXMLNode(root);
    return names;
}

// "NAME=a=b" gives "NAME", cut at the first equals sign. Without one, find gives npos and the
// whole text is the name.
std::string OptionName(const std::string& option) {
    return option.substr(0, option.find('='));
}

// An option meant for one dataset's driver is ignored by the others, as GDAL's tools ignore it;
// one that no dataset's driver takes is a mistake, which would otherwise change nothing unseen.
void RefuseUnknownOpenOptions(const std::vector<OpenedDataset>& opened,
                              const std::vector<std::string>& openOptions) {
    for (const std::string& option : openOptions) {
        const std::string name = OptionName(option);
        // Lists what each dataset's driver takes, for the message. It is gathered while searching,
        // and dropped when some driver takes the option.
        std::string known;
        bool taken = false;
        for (const OpenedDataset& entry : opened) {
            GDALDriver* driver = entry.dataset->GetDriver();
            const std::vector<std::string> names = OpenOptionNames(driver);
            for (const std::string& candidate : names) {
                // Option names are compared without regard to case, and a match in one dataset is
                // enough for all.
                taken = taken || EQUAL(candidate.c_str(), name.c_str());
            }
            std::string list;
            for (const std::string& candidate : names) {
                list += (list.empty() ? "" : ", ") + candidate;
            }
            known += std::string(known.empty() ? "" : "; ") + "the " +
                     (driver != nullptr ? driver->GetDescription() : "unknown") + " driver of " +
                     QuotedName(entry.shown) + " takes " +
                     (list.empty() ? std::string("none") : list);
        }
        if (!taken) {
            // Names the option without its value, which may be a password.
            Raise(errors::kDatasetOpenError, kGdalSource,
                  "No dataset's driver takes the open option " + QuotedName(MaskSecrets(name)) +
                      ": " + known);
        }
    }
}

std::shared_ptr<ISpatialReference> MapReference(const std::string& mapSrs) {
    return geometry::SpatialReference::FromUserInput(mapSrs, "The map's spatial reference");
}

// The feature layers one OGR layer offers: one for each geometry column (the first under the
// layer's name, the others as "name(column)", as GDAL's PostgreSQL driver names them), or the
// named column alone under the layer's name; a table without shapes is one layer.
class LayerBuilder {
public:
    // Keeps references to both arguments, so they must outlive the builder. `mapReference` is the
    // caller's own variable, which Add fills in while it is null.
    LayerBuilder(const GdalSourceOptions& options, std::shared_ptr<ISpatialReference>& mapReference)
        : options_(options), mapReference_(mapReference) {}

    // Appends at least one layer to `into` for each call. Each geometry column gets its own copy
    // of `source`, its own reference and filter, and a feature class that reads that column.
    void Add(const OpenedDataset& entry, LayerOnDataset opened, GdalLayerSource source,
             std::vector<std::shared_ptr<ILayer>>& into) {
        OGRLayer& layer = *opened.layer;
        OGRFeatureDefn& definition = *layer.GetLayerDefn();
        const std::string name = layer.GetName();
        std::vector<int> columns;
        if (!options_.geometryField.empty()) {
            // The index is negative when this layer lacks the column. The layer then falls back to
            // all its columns below, and the lack is an error only if no other layer has the
            // column either.
            const int named = definition.GetGeomFieldIndex(options_.geometryField.c_str());
            if (named >= 0) {
                columns.push_back(named);
                namedColumnFound_ = true;
            }
        }
        if (columns.empty()) {
            // At least one pass, so that a table without geometry columns still becomes a layer.
            // Its column 0 does not exist, which is why `field` is looked up with a bounds check
            // and may be null from here on.
            for (int i = 0; i < std::max(1, definition.GetGeomFieldCount()); ++i) {
                columns.push_back(i);
            }
        }
        for (int column : columns) {
            const OGRGeomFieldDefn* field = column < definition.GetGeomFieldCount()
                                                ? definition.GetGeomFieldDefn(column)
                                                : nullptr;
            const std::string columnName = field != nullptr ? field->GetNameRef() : "";
            if (field != nullptr) {
                geometryColumns_ +=
                    (geometryColumns_.empty() ? "" : ", ") + name + "(" + columnName + ")";
            }
            GdalLayerSource each = source;
            each.geometryField = column;
            // For a layer "parcels" with the columns "outline" and "centre", the names are
            // "parcels" and "parcels(centre)". A column chosen by the options is the sole entry,
            // so it keeps the plain name.
            each.name = column == columns.front() ? name : name + "(" + columnName + ")";
            const std::string shown =
                "layer " + QuotedName(each.name) + " of " + QuotedName(entry.shown);
            const OGRSpatialReference* srs = field != nullptr ? field->GetSpatialRef() : nullptr;
            auto reference = references_.Of(srs, shown);
            // Tested for each column until a reference is found: a null one leaves the variable
            // empty for a later layer to fill. A reference the caller gave is never replaced.
            if (!mapReference_) {
                mapReference_ = reference;
            }
            if (options_.spatialFilter) {
                // Made anew for each column, since the columns of one layer may be in different
                // references.
                each.spatialFilter = SpatialFilterFor(*options_.spatialFilter, srs, shown);
            }
            // A copy, so that `opened` still holds the dataset, and with it `definition` and
            // `field`, after the handle is moved into the feature class.
            LayerOnDataset handle = opened;
            if (column != columns.front()) {
                // Each column's layer reads on a handle of its own.
                GdalErrorCollector errors;
                // The layer is looked for under its OGR name, not the "name(column)" shown in the
                // map. With a statement, AttachLayer runs it again on the newly opened dataset.
                handle =
                    AttachLayer(OpenVectorDataset(each.path, each.openOptions), InfoOf(each, name));
                if (handle.layer == nullptr) {
                    Raise(errors::kDatasetOpenError, kGdalSource,
                          "Cannot open " + shown + ": " + errors.Message());
                }
            }
            // wkbFlatten drops the Z and M flags, so an unknown type with heights counts as well.
            // A table without shapes has no field and is never split by kind.
            const bool generic = field != nullptr && wkbFlatten(field->GetType()) == wkbUnknown;
            auto featureClass =
                GdalFeatureClass::Open(std::move(handle), std::move(each), std::move(reference));
            if (generic) {
                AddByKind(featureClass, into);
            } else {
                into.push_back(std::make_shared<GdalFeatureLayer>(std::move(featureClass)));
            }
        }
    }

    SpatialReferences& References() { return references_; }

    // With a column named, raises kDatasetOpenError when no layer had it.
    void CheckNamedColumn() const {
        // Holds only once the last layer has been added, as a column missing from one layer may be
        // in the next. A map of rasters alone gathers no columns, and the message then says
        // "none".
        if (!options_.geometryField.empty() && !namedColumnFound_) {
            Raise(errors::kDatasetOpenError, kGdalSource,
                  "No layer has a geometry column named '" + options_.geometryField +
                      "'; the geometry columns are " +
                      (geometryColumns_.empty() ? std::string("none") : geometryColumns_));
        }
    }

private:
    // A layer that declares no kind of shape appears once for each kind its features have (as
    // "NAME Point", "NAME LineString", "NAME Polygon"), or under its name when they have one.
    // Finding which is a read of the layer: skipped for a layer the run will not read, and for
    // one named with its kind, which reads only the features of that kind.
    void AddByKind(const std::shared_ptr<GdalFeatureClass>& featureClass,
                   std::vector<std::shared_ptr<ILayer>>& into) const {
        const std::string& name = featureClass->Info().layerName;
        if (options_.layerNames) {
            const auto& wanted = *options_.layerNames;
            auto isWanted = [&](const std::string& text) {
                return std::find(wanted.begin(), wanted.end(), text) != wanted.end();
            };
            bool byKind = false;
            for (int32_t kind :
                 {geometry_type::kPoint, geometry_type::kPolyline, geometry_type::kPolygon}) {
                if (isWanted(name + " " + ShapeKindName(kind))) {
                    // The kind is taken from the name without reading the layer, so the count is
                    // passed as -1, not known.
                    into.push_back(
                        std::make_shared<GdalFeatureLayer>(featureClass->OfKind(kind, kind, -1)));
                    byKind = true;
                }
            }
            // A name with its kind goes before the plain one: with "roads" and "roads Point" both
            // wanted, only "roads Point" is added.
            if (byKind) {
                return;
            }
            if (!isWanted(name)) {
                // The layer still takes its place in the map, but without the read that finding
                // its kinds would cost.
                into.push_back(std::make_shared<GdalFeatureLayer>(featureClass->KindsUnread()));
                return;
            }
        }
        const GdalFeatureClass::Kinds kinds = featureClass->ReadKinds();
        // Each comparison adds 0 or 1. With 12 points, no lines and 3 polygons the sum is 2 and
        // two layers follow; with points alone, or no shapes at all, it is below 2 and the layer
        // stays whole.
        const int present = (kinds.points > 0) + (kinds.lines > 0) + (kinds.polygons > 0);
        if (present < 2) {
            into.push_back(std::make_shared<GdalFeatureLayer>(featureClass));
            return;
        }
        if (kinds.points > 0) {
            // Points and multipoints share one layer. When there are multipoints the layer's type
            // is multipoint, which can hold a single point too, while the reverse would not work.
            into.push_back(std::make_shared<GdalFeatureLayer>(featureClass->OfKind(
                geometry_type::kPoint,
                kinds.multipoints ? geometry_type::kMultipoint : geometry_type::kPoint,
                kinds.points)));
        }
        if (kinds.lines > 0) {
            into.push_back(std::make_shared<GdalFeatureLayer>(featureClass->OfKind(
                geometry_type::kPolyline, geometry_type::kPolyline, kinds.lines)));
        }
        if (kinds.polygons > 0) {
            into.push_back(std::make_shared<GdalFeatureLayer>(featureClass->OfKind(
                geometry_type::kPolygon, geometry_type::kPolygon, kinds.polygons)));
        }
    }

    // Carries just what AttachLayer needs to find the layer again: its index, or the statement and
    // its dialect.
    static GdalLayerInfo InfoOf(const GdalLayerSource& source, const std::string& ogrName) {
        GdalLayerInfo info;
        info.ogrName = ogrName;
        info.layerIndex = source.layerIndex;
        info.sql = source.sql;
        info.dialect = source.dialect;
        return info;
    }

    const GdalSourceOptions& options_;
    std::shared_ptr<ISpatialReference>& mapReference_;
    // Shared by all the datasets of the map, rasters included, which reach it through
    // References().
    SpatialReferences references_;
    std::string geometryColumns_;
    bool namedColumnFound_ = false;
};

// The statement's result as the map's one layer.
std::vector<std::shared_ptr<ILayer>> StatementLayers(const OpenedDataset& entry,
                                                     const GdalSourceOptions& options,
                                                     LayerBuilder& builder) {
    // `source` is what the layer will be opened from later, while `info` below serves to run the
    // statement now, on the dataset already open.
    GdalLayerSource source;
    source.path = entry.path;
    source.openOptions = options.openOptions;
    source.sql = options.sql;
    source.dialect = options.dialect;
    GdalLayerInfo info;
    info.sql = options.sql;
    info.dialect = options.dialect;
    LayerOnDataset result;
    {
        // Lives for this block alone, so that the message tells of the statement and not of what
        // building the layer reports afterwards.
        GdalErrorCollector errors;
        result = AttachLayer(entry.dataset, info);
        if (result.layer == nullptr) {
            // A statement can also succeed without giving a result set. GDAL then reports no
            // error, and the message has to supply the reason itself.
            Raise(
                errors::kDatasetOpenError, kGdalSource,
                "The SQL statement is refused by " + QuotedName(entry.shown) + ": " +
                    (errors.Failed() ? errors.Message() : std::string("it gives no rows to read")));
        }
    }
    std::vector<std::shared_ptr<ILayer>> layers;
    builder.Add(entry, std::move(result), std::move(source), layers);
    return layers;
}

} // namespace

std::shared_ptr<GdalMapDocument> OpenDatasets(const std::vector<std::string>& paths,
                                              const std::string& mapSrs,
                                              const GdalSourceOptions& options) {
    // Whatever GDAL says outside the narrower collectors below is not for standard error.
    GdalErrorCollector quiet;
    // Refuses no path as well as several, before anything is opened.
    if (!options.sql.empty() && paths.size() != 1) {
        Raise(errors::kDatasetOpenError, kGdalSource,
              "An SQL statement is run on one dataset, and " + std::to_string(paths.size()) +
                  " are given");
    }
    std::vector<OpenedDataset> opened = OpenAll(paths, options.openOptions);
    RefuseUnknownOpenOptions(opened, options.openOptions);
    std::shared_ptr<ISpatialReference> mapReference =
        mapSrs.empty() ? nullptr : MapReference(mapSrs);

    // The builder writes to `mapReference` through its reference, so the variable may be moved
    // from only after the last layer is added.
    LayerBuilder builder(options, mapReference);
    std::vector<std::shared_ptr<ILayer>> layers;
    std::vector<std::string> files;
    for (OpenedDataset& entry : opened) {
        // The list ends with a null entry, belongs to the caller and may itself be null, which
        // both the loop and CSLDestroy accept.
        char** list = entry.dataset->GetFileList();
        for (char** file = list; file != nullptr && *file != nullptr; ++file) {
            files.emplace_back(*file);
        }
        CSLDestroy(list);
        if (!options.sql.empty()) {
            for (auto& layer : StatementLayers(entry, options, builder)) {
                layers.push_back(std::move(layer));
            }
            continue;
        }
        const int count = entry.dataset->GetLayerCount();
        if (count == 0) {
            // Read even when the map already has a reference, so a raster's reference that is not
            // understood is an error in either case.
            auto reference =
                builder.References().Of(entry.dataset->GetSpatialRef(), QuotedName(entry.shown));
            if (!mapReference) {
                mapReference = reference;
            }
            layers.push_back(std::make_shared<GdalRasterLayer>(DatasetName(entry.path)));
            continue;
        }
        std::vector<std::shared_ptr<ILayer>> members;
        for (int i = 0; i < count; ++i) {
            GdalLayerSource source;
            source.path = entry.path;
            source.openOptions = options.openOptions;
            source.layerIndex = i;
            // The layer pointer belongs to the dataset, so the two travel together in one
            // LayerOnDataset.
            builder.Add(entry, LayerOnDataset{entry.dataset, entry.dataset->GetLayer(i)},
                        std::move(source), members);
        }
        // Counts the layers made, not those of the dataset: a single OGR layer with two geometry
        // columns, or with both points and lines, gives two members and so a group. There is at
        // least one, as Add always appends.
        if (members.size() == 1) {
            layers.push_back(std::move(members.front()));
        } else {
            layers.push_back(
                std::make_shared<GdalGroupLayer>(DatasetName(entry.path), std::move(members)));
        }
    }
    builder.CheckNamedColumn();
    // The map's reference is still null here when none was given and no layer had one.
    return std::make_shared<GdalMapDocument>(
        std::make_shared<GdalMap>(std::move(layers), std::move(mapReference)), std::move(files));
}

} // namespace tarnwick::gdal
