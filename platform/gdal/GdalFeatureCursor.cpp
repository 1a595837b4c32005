#include "platform/gdal/GdalFeatureCursor.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/gdal/GdalFeature.h"

#include <ogrsf_frmts.h>

namespace tarnwick::gdal {

GdalFeatureCursor::GdalFeatureCursor(std::shared_ptr<const GdalLayerInfo> info,
                                     GdalLayerReaders::Lease lease)
    : info_(std::move(info)), lease_(std::move(lease)) {}

std::shared_ptr<IFeature> GdalFeatureCursor::NextFeature() {
    if (!lease_) {
        return nullptr;
    }
    GdalErrorCollector errors;
    OgrFeaturePtr feature(lease_.Layer().GetNextFeature());
    // Writing a value GDAL could not read as stored would report a damaged export as done.
    if (errors.Failed() || errors.WarnedOfALostValue()) {
        // Without a feature, GDAL's message and the last good feature are what locate the fault.
        const std::string which =
            feature ? "feature " + std::to_string(feature->GetFID())
                    : (started_ ? "the feature after feature " + std::to_string(lastFid_)
                                : std::string("the first feature"));
        lease_.Release();
        Raise(errors::kMapDataError, kGdalSource,
              "Cannot read " + which + " of " + info_->Describe() + ": " + errors.Message());
    }
    if (!feature) {
        lease_.Release();
        return nullptr;
    }
    started_ = true;
    lastFid_ = feature->GetFID();
    return std::make_shared<GdalFeature>(info_, lease_.Dataset(), std::move(feature));
}

} // namespace tarnwick::gdal
