#include "platform/gdal/GdalFeatureClass.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureCursor.h"
#include "platform/SecretMask.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/gdal/GdalFeature.h"
#include "platform/gdal/GdalTypeCodes.h"

#include <ogrsf_frmts.h>

namespace tarnwick::gdal {

namespace {

std::string WhereOf(const IQueryFilter* filter) {
    return filter != nullptr ? filter->WhereClause() : std::string();
}

int32_t FirstShapeType(GdalLayerReaders& readers, const GdalLayerInfo& info) {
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
        const OGRGeometry* geometry = feature->GetGeometryRef();
        if (geometry != nullptr && !geometry->IsEmpty()) {
            return ShapeTypeOf(geometry->getGeometryType());
        }
    }
}

// A driver that reads through GDAL's file layer and offers no transactions reads a file;
// database drivers and SQLite's concurrent writers fail one test or the other.
bool CountsAreStable(GDALDataset& dataset) {
    GDALDriver* driver = dataset.GetDriver();
    return driver != nullptr && CPLTestBool(CSLFetchNameValueDef(driver->GetMetadata(),
                                                                 GDAL_DCAP_VIRTUALIO, "NO")) &&
           !dataset.TestCapability(ODsCTransactions);
}

} // namespace

std::shared_ptr<GdalFeatureClass> GdalFeatureClass::Open(DatasetPtr dataset,
                                                         const std::string& path, int layerIndex,
                                                         std::shared_ptr<ISpatialReference> sr) {
    OGRLayer& layer = *dataset->GetLayer(layerIndex);
    auto info = std::make_shared<GdalLayerInfo>();
    info->datasetPath = path;
    info->datasetShown = MaskSecrets(path);
    info->layerName = layer.GetName();
    info->layerIndex = layerIndex;
    info->spatialReference = std::move(sr);
    info->countsAreStable = CountsAreStable(*dataset);
    {
        GdalErrorCollector errors;
        info->fields = std::make_shared<GdalFields>(*layer.GetLayerDefn(), layer.GetFIDColumn());
        info->shapeType = ShapeTypeOf(layer.GetGeomType());
    }
    auto readers = std::make_shared<GdalLayerReaders>(info, std::move(dataset));
    if (wkbFlatten(layer.GetGeomType()) == wkbUnknown) {
        info->shapeType = FirstShapeType(*readers, *info);
    }
    return std::make_shared<GdalFeatureClass>(std::move(info), std::move(readers));
}

std::shared_ptr<IFeatureCursor> GdalFeatureClass::Search(const IQueryFilter* filter,
                                                         bool /*recycling*/) {
    return SearchWhere(WhereOf(filter));
}

int64_t GdalFeatureClass::FeatureCount(const IQueryFilter* filter) {
    return CountWhere(WhereOf(filter));
}

std::shared_ptr<GdalFeatureCursor> GdalFeatureClass::SearchWhere(const std::string& where) {
    return std::make_shared<GdalFeatureCursor>(info_, readers_->Acquire(where));
}

int64_t GdalFeatureClass::CountWhere(const std::string& where) {
    GdalLayerReaders::Lease lease = readers_->Acquire(where);
    GdalErrorCollector errors;
    const GIntBig count = lease.Layer().GetFeatureCount(TRUE);
    if (count < 0 || errors.Failed()) {
        Raise(errors::kMapDataError, kGdalSource,
              "Cannot count the features of " + info_->Describe() + ": " + errors.Message());
    }
    return count;
}

} // namespace tarnwick::gdal
