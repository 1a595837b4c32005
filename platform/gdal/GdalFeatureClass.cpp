#include "platform/gdal/GdalFeatureClass.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureCursor.h"
#include "platform/SecretMask.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/gdal/GdalFeature.h"
#include "platform/gdal/GdalTypeCodes.h"

#include <ogrsf_frmts.h>
#include <optional>

namespace tarnwick::gdal {

namespace {

std::string WhereOf(const IQueryFilter* filter) {
    return filter != nullptr ? filter->WhereClause() : std::string();
}

int32_t FirstShapeType(GdalLayerReaders& readers, const GdalLayerInfo& info) {
    const int field = info.geometryField;
    GdalLayerReaders::Lease lease = readers.Acquire("");
    OGRLayer& layer = lease.Layer();
    for (;;) {
        GdalErrorCollector errors;
        OgrFeaturePtr feature(layer.GetNextFeature());
        if (errors.Failed()) {
            Raise(errors::kMapDataError, kGdalSource,
                  "Cannot read the features of " + info.Describe() +
                      " to find its kind of shape: " + errors.Message());
        }
        if (!feature) {
            return geometry_type::kNull;
        }
        const OGRGeometry* geometry = feature->GetGeomFieldRef(field);
        if (geometry != nullptr && !geometry->IsEmpty()) {
            return ShapeTypeOf(geometry->getGeometryType());
        }
    }
}

// A driver that reads through GDAL's file layer and offers no transactions reads a file;
// database drivers and SQLite's concurrent writers fail one test or the other.
bool CountsAreStable(GDALDataset& dataset) {
    GDALDriver* driver = dataset.GetDriver();
    return driver != nullptr &&
           CPLTestBool(CSLFetchNameValueDef(driver->GetMetadata(), GDAL_DCAP_VIRTUALIO, "NO")) &&
           !dataset.TestCapability(ODsCTransactions);
}

std::string QuotedIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

// A CSV layer takes its geometry from a column named WKT, or _WKT and the geometry's name.
int GeometryTextField(GDALDataset& dataset, OGRLayer& layer) {
    GDALDriver* driver = dataset.GetDriver();
    OGRFeatureDefn& definition = *layer.GetLayerDefn();
    if (driver == nullptr || !EQUAL(driver->GetDescription(), "CSV") ||
        definition.GetGeomFieldCount() == 0) {
        return -1;
    }
    const std::string geometryName = definition.GetGeomFieldDefn(0)->GetNameRef();
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        const char* name = definition.GetFieldDefn(i)->GetNameRef();
        if (EQUAL(name, "WKT") || EQUAL(name, ("_WKT" + geometryName).c_str())) {
            return i;
        }
    }
    return -1;
}

} // namespace

std::shared_ptr<GdalFeatureClass> GdalFeatureClass::Open(LayerOnDataset opened,
                                                         GdalLayerSource source,
                                                         std::shared_ptr<ISpatialReference> sr) {
    OGRLayer& layer = *opened.layer;
    GDALDataset& dataset = *opened.dataset;
    OGRFeatureDefn& definition = *layer.GetLayerDefn();
    auto info = std::make_shared<GdalLayerInfo>();
    info->datasetPath = source.path;
    info->datasetShown = MaskSecrets(source.path);
    info->driver = dataset.GetDriverName() != nullptr ? dataset.GetDriverName() : "";
    info->ogrName = layer.GetName();
    info->layerName = source.name.empty() ? info->ogrName : source.name;
    info->layerIndex = source.layerIndex;
    info->openOptions = std::move(source.openOptions);
    info->sql = std::move(source.sql);
    info->dialect = std::move(source.dialect);
    info->geometryField = source.geometryField;
    info->spatialFilter = std::move(source.spatialFilter);
    info->spatialReference = std::move(sr);
    info->countsAreStable = CountsAreStable(dataset);
    info->geometryTextField = GeometryTextField(dataset, layer);
    const OGRwkbGeometryType geometryType =
        info->geometryField < definition.GetGeomFieldCount()
            ? definition.GetGeomFieldDefn(info->geometryField)->GetType()
            : wkbNone;
    {
        GdalErrorCollector errors;
        info->fields = std::make_shared<GdalFields>(definition, layer.GetFIDColumn());
        info->shapeType = ShapeTypeOf(geometryType);
    }
    // A statement's result or a filtered read is one walk: its ranges would not keep its order.
    const bool whole = info->sql.empty() && !info->spatialFilter;
    const char* driver = dataset.GetDriverName();
    // Each range opens the file again, and over a network each handle fetches the pages it reads
    // with requests of its own: such a file is read on one cursor.
    const bool readsIdRanges = whole && driver != nullptr && std::string(driver) == "GPKG" &&
                               !std::string(layer.GetFIDColumn()).empty() &&
                               VSIIsLocal(info->datasetPath.c_str());
    const bool readsBlockRanges = whole && driver != nullptr && std::string(driver) == "PostgreSQL";
    auto readers = std::make_shared<GdalLayerReaders>(info, std::move(opened));
    if (wkbFlatten(geometryType) == wkbUnknown) {
        info->shapeType = FirstShapeType(*readers, *info);
    }
    return std::make_shared<GdalFeatureClass>(std::move(info), std::move(readers), readsIdRanges,
                                              readsBlockRanges);
}

std::shared_ptr<GdalFeatureClass> GdalFeatureClass::Open(DatasetPtr dataset,
                                                         const std::string& path, int layerIndex,
                                                         std::shared_ptr<ISpatialReference> sr) {
    OGRLayer* layer = dataset->GetLayer(layerIndex);
    GdalLayerSource source;
    source.path = path;
    source.layerIndex = layerIndex;
    return Open(LayerOnDataset{std::move(dataset), layer}, std::move(source), std::move(sr));
}

std::shared_ptr<IFeatureCursor> GdalFeatureClass::Search(const IQueryFilter* filter,
                                                         bool /*recycling*/) {
    return SearchWhere(WhereOf(filter));
}

int64_t GdalFeatureClass::FeatureCount(const IQueryFilter* filter) {
    return KnownCountWhere(WhereOf(filter));
}

std::shared_ptr<GdalFeatureCursor> GdalFeatureClass::SearchWhere(const std::string& where) {
    return std::make_shared<GdalFeatureCursor>(info_, readers_->Acquire(where));
}

int64_t GdalFeatureClass::CountWhere(const std::string& where) {
    if (info_->kindOnly != 0) {
        if (where.empty() && info_->kindCount >= 0) {
            return info_->kindCount;
        }
        // OGR counts every kind: only a read tells this one's.
        int64_t count = 0;
        auto cursor = SearchWhere(where);
        for (auto feature = cursor->NextFeature(); feature;
             feature = cursor->NextFeatureReusing(std::move(feature))) {
            ++count;
        }
        return count;
    }
    GdalLayerReaders::Lease lease = readers_->Acquire(where);
    GdalErrorCollector errors;
    const GIntBig count = lease.Layer().GetFeatureCount(TRUE);
    if (count < 0 || errors.Failed()) {
        Raise(errors::kMapDataError, kGdalSource,
              "Cannot count the features of " + info_->Describe() + ": " + errors.Message());
    }
    return count;
}

int64_t GdalFeatureClass::KnownCountWhere(const std::string& where) {
    if (info_->kindOnly != 0) {
        return where.empty() ? info_->kindCount : -1;
    }
    GdalLayerReaders::Lease lease = readers_->Acquire(where);
    GdalErrorCollector errors;
    if (!lease.Layer().TestCapability(OLCFastFeatureCount)) {
        return -1;
    }
    // Not forced: a MapInfo table says it counts fast, and does, but only when not asked to force
    // it; forced, it walks all its objects.
    const GIntBig count = lease.Layer().GetFeatureCount(FALSE);
    return count < 0 || errors.Failed() ? -1 : count;
}

void GdalFeatureClass::CheckWhere(const std::string& where) {
    std::string reason;
    {
        GdalLayerReaders::Lease lease = readers_->Acquire(where);
        GdalErrorCollector errors;
        OgrFeaturePtr first(lease.Layer().GetNextFeature());
        if (!errors.Failed()) {
            return;
        }
        reason = errors.Message();
    }
    // Some drivers give the reason only when they count (a GeoPackage's "no such column"):
    // on this path alone the count's words are worth a second run of the filter.
    CountWhere(where);
    Raise(errors::kMapDataError, kGdalSource,
          "The filter '" + where + "' is not valid for " + info_->Describe() + ": " + reason);
}

namespace {

// PostGIS's name of a geometry type ("MULTIPOLYGON", "POINTM") as the kind it is read as.
int32_t KindOfTypeName(std::string name) {
    if (!name.empty() && name.back() == 'M') {
        name.pop_back(); // measured
    }
    for (const char* point : {"POINT", "MULTIPOINT"}) {
        if (name == point) {
            return geometry_type::kPoint;
        }
    }
    for (const char* line :
         {"LINESTRING", "MULTILINESTRING", "CIRCULARSTRING", "COMPOUNDCURVE", "MULTICURVE"}) {
        if (name == line) {
            return geometry_type::kPolyline;
        }
    }
    for (const char* polygon : {"POLYGON", "MULTIPOLYGON", "CURVEPOLYGON", "MULTISURFACE"}) {
        if (name == polygon) {
            return geometry_type::kPolygon;
        }
    }
    return 0;
}

} // namespace

std::optional<GdalFeatureClass::Kinds>
GdalFeatureClass::KindsCountedByTheServer(GDALDataset& dataset, OGRLayer& layer) const {
    // GDAL would read every row through the connection to find them; the server counts them
    // where they are.
    if (info_->driver != "PostgreSQL" || !info_->sql.empty() || info_->spatialFilter ||
        info_->geometryField >= layer.GetLayerDefn()->GetGeomFieldCount()) {
        return std::nullopt;
    }
    std::string table = info_->ogrName.substr(0, info_->ogrName.find('('));
    const size_t dot = table.find('.');
    table = dot == std::string::npos ? QuotedIdentifier(table)
                                     : QuotedIdentifier(table.substr(0, dot)) + "." +
                                           QuotedIdentifier(table.substr(dot + 1));
    const std::string column = QuotedIdentifier(
        layer.GetLayerDefn()->GetGeomFieldDefn(info_->geometryField)->GetNameRef());
    const std::string sql = "SELECT GeometryType(" + column +
                            "::geometry) AS kind, COUNT(*) AS n FROM " + table + " GROUP BY 1";
    GdalErrorCollector errors;
    OGRLayer* result = dataset.ExecuteSQL(sql.c_str(), nullptr, nullptr);
    if (result == nullptr) {
        return std::nullopt;
    }
    Kinds kinds;
    for (OgrFeaturePtr row(result->GetNextFeature()); row; row.reset(result->GetNextFeature())) {
        const std::string name = row->IsFieldSetAndNotNull(0) ? row->GetFieldAsString(0) : "";
        const int64_t count = row->GetFieldAsInteger64(1);
        switch (KindOfTypeName(name)) {
        case geometry_type::kPoint:
            kinds.points += count;
            kinds.multipoints = kinds.multipoints || name.rfind("MULTIPOINT", 0) == 0;
            break;
        case geometry_type::kPolyline:
            kinds.lines += count;
            break;
        case geometry_type::kPolygon:
            kinds.polygons += count;
            break;
        default:
            kinds.others += count;
        }
    }
    dataset.ReleaseResultSet(result);
    if (errors.Failed()) {
        return std::nullopt;
    }
    return kinds;
}

GdalFeatureClass::Kinds GdalFeatureClass::ReadKinds() {
    GdalLayerReaders::Lease lease = readers_->Acquire("");
    if (auto counted = KindsCountedByTheServer(*lease.Dataset(), lease.Layer())) {
        return *counted;
    }
    GdalErrorCollector errors;
    int entries = 0;
    OGRGeometryTypeCounter* counted =
        lease.Layer().GetGeometryTypes(info_->geometryField, 0, entries, nullptr, nullptr);
    if (counted == nullptr && errors.Failed()) {
        Raise(errors::kMapDataError, kGdalSource,
              "Cannot read the features of " + info_->Describe() +
                  " to find their kinds of shape: " + errors.Message());
    }
    Kinds kinds;
    for (int i = 0; i < entries; ++i) {
        const OGRwkbGeometryType type = counted[i].eGeomType;
        const int32_t kind = ShapeKindOf(type);
        const int64_t count = counted[i].nCount;
        if (kind == geometry_type::kPoint) {
            kinds.points += count;
            kinds.multipoints = kinds.multipoints || wkbFlatten(type) == wkbMultiPoint;
        } else if (kind == geometry_type::kPolyline) {
            kinds.lines += count;
        } else if (kind == geometry_type::kPolygon) {
            kinds.polygons += count;
        } else {
            kinds.others += count;
        }
    }
    CPLFree(counted);
    return kinds;
}

std::shared_ptr<GdalFeatureClass> GdalFeatureClass::OfKind(int32_t kind, int32_t shapeType,
                                                           int64_t count) const {
    auto info = std::make_shared<GdalLayerInfo>(*info_);
    info->layerName = info_->layerName + " " + ShapeKindName(kind);
    info->kindOnly = kind;
    info->kindCount = count;
    info->shapeType = shapeType;
    return std::make_shared<GdalFeatureClass>(std::move(info), readers_, readsIdRanges_,
                                              readsBlockRanges_);
}

std::shared_ptr<GdalFeatureClass> GdalFeatureClass::KindsUnread() const {
    auto info = std::make_shared<GdalLayerInfo>(*info_);
    info->kindsUnread = true;
    return std::make_shared<GdalFeatureClass>(std::move(info), readers_, readsIdRanges_,
                                              readsBlockRanges_);
}

int64_t GdalFeatureClass::RangeCount(int64_t featuresPerRange) {
    if (featuresPerRange > 0 && readsBlockRanges_) {
        return BlockRangeCount(featuresPerRange);
    }
    if (featuresPerRange <= 0 || !readsIdRanges_) {
        return 0;
    }
    GdalLayerReaders::Lease lease = readers_->Acquire("");
    GDALDataset& dataset = *lease.Dataset();
    OGRLayer& layer = lease.Layer();
    const std::string fidColumn = layer.GetFIDColumn();
    GdalErrorCollector errors;
    const std::string column = QuotedIdentifier(fidColumn);
    // The count only tells whether the IDs are dense: the one the GeoPackage keeps will do, and
    // spares a walk over the whole table before the first feature.
    int64_t count = layer.GetFeatureCount(FALSE);
    // Each bound in a query of its own: SQLite finds a lone MIN or MAX of the key in the index,
    // but walks the whole table for both in one query, before any worker starts.
    const std::string table = QuotedIdentifier(layer.GetName());
    const std::string sql = "SELECT (SELECT MIN(" + column + ") FROM " + table + "), (SELECT MAX(" +
                            column + ") FROM " + table + ")" +
                            (count < 0 ? ", (SELECT COUNT(*) FROM " + table + ")" : "");
    OGRLayer* result = dataset.ExecuteSQL(sql.c_str(), nullptr, nullptr);
    if (result == nullptr) {
        return 0; // a walk reads it as well
    }
    OgrFeaturePtr row(result->GetNextFeature());
    int64_t first = 0;
    int64_t last = -1;
    if (row && row->IsFieldSetAndNotNull(0) && row->IsFieldSetAndNotNull(1)) {
        first = row->GetFieldAsInteger64(0);
        last = row->GetFieldAsInteger64(1);
        if (count < 0) {
            count = row->GetFieldAsInteger64(2);
        }
    } else {
        count = 0;
    }
    row.reset();
    dataset.ReleaseResultSet(result);
    // IDs spread far apart would make most ranges empty.
    if (count <= 0 || last < first || (last - first) / 4 > count) {
        return 0;
    }
    rangeColumn_ = column;
    rangeFirst_ = first;
    rangeWidth_ = featuresPerRange;
    return (last - first) / featuresPerRange + 1;
}

int64_t GdalFeatureClass::BlockRangeCount(int64_t featuresPerRange) {
    // A connection of its own, whose transaction holds the snapshot: the shared handles must
    // not be left inside it.
    LayerOnDataset exporting;
    try {
        GdalErrorCollector errors;
        exporting = AttachLayer(OpenVectorDataset(info_->datasetPath, info_->openOptions), *info_);
    } catch (const Error&) {
        return 0; // a walk on the handle already open may still read it
    }
    if (exporting.layer == nullptr) {
        return 0;
    }
    std::optional<PostgresBlocks> blocks =
        ExportSnapshot(*exporting.dataset, *exporting.layer, featuresPerRange);
    if (!blocks) {
        return 0;
    }
    const std::string snapshot = blocks->snapshot;
    const std::string shown = info_->Describe();
    auto readers = std::make_shared<GdalLayerReaders>(
        info_, std::move(exporting),
        [snapshot, shown](GDALDataset& dataset) { JoinSnapshot(dataset, snapshot, shown); }, true);
    std::lock_guard<std::mutex> lock(blockLock_);
    blocks_ = *blocks;
    blockReaders_ = std::move(readers);
    blockRangesLeft_ = blocks_.RangeCount();
    return blockRangesLeft_;
}

void GdalFeatureClass::LeaveRanges() noexcept {
    // Block ranges' connections close as their last cursor lets them go.
    if (readsIdRanges_) {
        readers_->CloseIdle();
    }
}

void GdalFeatureClass::EndRanges() noexcept {
    std::shared_ptr<GdalLayerReaders> readers;
    {
        std::lock_guard<std::mutex> lock(blockLock_);
        readers = std::move(blockReaders_);
        blockRangesLeft_ = 0;
    }
    // Closed outside the lock: each connection ends its transaction with the server.
    readers.reset();
}

std::shared_ptr<IFeatureCursor> GdalFeatureClass::SearchRange(int64_t index) {
    if (readsBlockRanges_) {
        std::shared_ptr<GdalLayerReaders> readers;
        std::string where;
        {
            std::lock_guard<std::mutex> lock(blockLock_);
            readers = blockReaders_;
            where = blocks_.Filter(index);
        }
        if (!readers) {
            Raise(errors::kMapDataError, kGdalSource,
                  "Cannot read " + info_->Describe() + ": its ranges were all handed out");
        }
        auto cursor = std::make_shared<GdalFeatureCursor>(info_, readers->Acquire(where),
                                                          GdalFeatureCursor::Reading::OnOneThread);
        std::lock_guard<std::mutex> lock(blockLock_);
        // Every connection has joined: the cursors in flight hold what they read from, and the
        // connections close as they end.
        if (--blockRangesLeft_ == 0) {
            blockReaders_.reset();
        }
        return cursor;
    }
    const int64_t low = rangeFirst_ + index * rangeWidth_;
    const int64_t high = low + rangeWidth_ - 1;
    return std::make_shared<GdalFeatureCursor>(info_,
                                               readers_->Acquire(rangeColumn_ + " BETWEEN " +
                                                                 std::to_string(low) + " AND " +
                                                                 std::to_string(high)),
                                               GdalFeatureCursor::Reading::OnOneThread);
}

} // namespace tarnwick::gdal
