#pragma once
// The feature class of one OGR layer: its shape kind, its fields, and streaming searches over
// its features.

#include "platform/IFeatureClass.h"
#include "platform/IFeatureRanges.h"
#include "platform/gdal/GdalDataset.h"
#include "platform/gdal/GdalFeatureCursor.h"
#include "platform/gdal/GdalLayerInfo.h"
#include "platform/gdal/GdalLayerReaders.h"
#include "platform/gdal/PostgresBlocks.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::gdal {

// Where a layer comes from and how it is read, known before it is.
struct GdalLayerSource {
    std::string path; // as GDAL opens it
    std::vector<std::string> openOptions;
    int layerIndex = 0;
    std::string sql; // with `dialect`, the statement whose result the layer is
    std::string dialect;
    int geometryField = 0;
    std::string name; // as the map shows it; "" for OGR's
    std::shared_ptr<const OGRGeometry> spatialFilter;
};

class GdalFeatureClass final : public IFeatureClass, public IFeatureRanges, public IGeoDataset {
public:
    // The layer on the open dataset, as the source says it is read. A layer of unknown geometry
    // type takes the kind of its first feature with a non-empty geometry, or none; reading it
    // may raise kMapDataError.
    static std::shared_ptr<GdalFeatureClass> Open(LayerOnDataset layer, GdalLayerSource source,
                                                  std::shared_ptr<ISpatialReference> sr);
    // The layer of that index in the open dataset, its first geometry column, all its features.
    static std::shared_ptr<GdalFeatureClass> Open(DatasetPtr dataset, const std::string& path,
                                                  int layerIndex,
                                                  std::shared_ptr<ISpatialReference> sr);

    GdalFeatureClass(std::shared_ptr<const GdalLayerInfo> info,
                     std::shared_ptr<GdalLayerReaders> readers, bool readsIdRanges = false,
                     bool readsBlockRanges = false)
        : info_(std::move(info)), readers_(std::move(readers)), readsIdRanges_(readsIdRanges),
          readsBlockRanges_(readsBlockRanges) {}

    int32_t ShapeType() override { return info_->shapeType; }
    std::shared_ptr<ISpatialReference> SpatialReference() override {
        return info_->spatialReference;
    }
    std::shared_ptr<IFields> Fields() override { return info_->fields; }
    // The filter's where clause is an OGR attribute filter; recycling is ignored. Each cursor
    // reads on its own handle, so cursors and counts may be interleaved.
    std::shared_ptr<IFeatureCursor> Search(const IQueryFilter* filter, bool recycling) override;
    // Where OGR knows it without reading the features (a file's header, a database's count);
    // -1 elsewhere, so that an export reads each source once.
    int64_t FeatureCount(const IQueryFilter* filter) override;

    std::shared_ptr<GdalFeatureCursor> SearchWhere(const std::string& where);
    // Counts the features that pass the filter, reading them where it must. Raises
    // kMapDataError when OGR refuses the filter or cannot count.
    int64_t CountWhere(const std::string& where);
    // The count where OGR knows it without reading, else -1. Raises kMapDataError when OGR
    // refuses the filter.
    int64_t KnownCountWhere(const std::string& where);
    // Reads the first feature that passes the filter, so that a filter the source refuses only
    // when it runs it is refused here. Raises kMapDataError with GDAL's reason.
    void CheckWhere(const std::string& where);

    // Ranges of feature IDs where the driver reads an ID range as fast as a walk, in the order
    // a walk gives: GeoPackage tables, whose walk follows the row ID. Ranges of blocks of
    // PostgreSQL tables, on connections that share one snapshot, held until the last range is
    // handed out or the run ends; as many as the server allows, at least the one that took the
    // snapshot. Elsewhere none.
    int64_t RangeCount(int64_t featuresPerRange) override;
    std::shared_ptr<IFeatureCursor> SearchRange(int64_t index) override;
    // Closes the handles opened for ranges that are idle: each worker closes its own.
    void LeaveRanges() noexcept override;
    void EndRanges() noexcept override;

    const GdalLayerInfo& Info() const { return *info_; }

    // How many features of each kind of shape the layer holds, by a read of it; `others` are
    // those without a shape or of no kind (collections, surfaces of triangles).
    struct Kinds {
        int64_t points = 0; // and multipoints
        bool multipoints = false;
        int64_t lines = 0;
        int64_t polygons = 0;
        int64_t others = 0;
    };
    Kinds ReadKinds();
    // The layer of this one's features of one kind (ShapeKindOf), named "NAME Kind" as QGIS names
    // such sublayers, whose count a read found; it reads on the same handles.
    std::shared_ptr<GdalFeatureClass> OfKind(int32_t kind, int32_t shapeType, int64_t count) const;
    // This layer, read as if it had the one kind of its first shape.
    std::shared_ptr<GdalFeatureClass> KindsUnread() const;

private:
    int64_t BlockRangeCount(int64_t featuresPerRange);
    std::optional<Kinds> KindsCountedByTheServer(GDALDataset& dataset, OGRLayer& layer) const;

    std::shared_ptr<const GdalLayerInfo> info_;
    std::shared_ptr<GdalLayerReaders> readers_;
    // Known at open, so that a source that cannot be split takes no second handle to say so:
    // for a database, a second connection.
    bool readsIdRanges_ = false;
    bool readsBlockRanges_ = false;
    std::string rangeColumn_; // the FID column, quoted
    int64_t rangeFirst_ = 0;
    int64_t rangeWidth_ = 0;
    std::mutex blockLock_;
    PostgresBlocks blocks_;
    std::shared_ptr<GdalLayerReaders> blockReaders_; // in the snapshot of blocks_
    int64_t blockRangesLeft_ = 0;
};

} // namespace tarnwick::gdal
