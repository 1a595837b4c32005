#pragma once
// A forward cursor over the features of an OGR layer that pass its attribute filter, in the
// layer's order, read one at a time with OGR's own reading. It answers to ICursor too, as
// selection sets hand it out.

#include "platform/IFeatureCursor.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/gdal/GdalFeature.h"
#include "platform/gdal/GdalLayerInfo.h"
#include "platform/gdal/GdalLayerReaders.h"
#include "platform/gdal/ShapeDamage.h"

#include <memory>
#include <optional>

class OGRFeature;

namespace tarnwick::gdal {

class GdalFeatureCursor final : public IFeatureCursor, public ICursor {
public:
    enum class Reading {
        AnyThread,
        // Read and destroyed on one thread, which reads no other such cursor meanwhile and
        // calls GDAL between reads only within error collectors of its own: the cursor keeps one
        // collector installed on that thread from its first read to its end, rather than one
        // for every read.
        OnOneThread,
    };

    // A cursor without a lease is at its end from the start.
    GdalFeatureCursor(std::shared_ptr<const GdalLayerInfo> info, GdalLayerReaders::Lease lease,
                      Reading reading = Reading::AnyThread);

    // Gives the handle back at the end. A failure GDAL reports while reading, or a shape it says
    // it could not read, raises
    // kMapDataError naming the dataset, the layer and the feature, and so does an end reached
    // before the count of an unfiltered layer whose counts are stable, and a CSV row whose
    // geometry text cannot be read.
    std::shared_ptr<IFeature> NextFeature() override;
    // Fills the previous feature again when it is one of this layer's that no one else holds.
    std::shared_ptr<IFeature> NextFeatureReusing(std::shared_ptr<IFeature> previous) override;

private:
    // The next feature OGR reads, or none at the end; raises as NextFeature says.
    OgrFeaturePtr ReadNext();
    // Whether the feature is of the layer's one kind, where it has one; raises kMapDataError
    // for a feature of another kind than the first of a layer whose kinds were not read.
    bool OfTheLayersKind(const OGRFeature& feature);
    void CheckNothingWasSkipped();
    void CheckGeometryTextWasRead(const OGRFeature& feature);
    // Whether the handle reads every feature, without attribute or spatial filter.
    bool Unfiltered();
    // Gives the handle back, and takes the resident collector away on the thread that read.
    void End();

    std::shared_ptr<const GdalLayerInfo> info_;
    GdalLayerReaders::Lease lease_;
    const Reading reading_;
    std::optional<GdalErrorCollector> resident_;
    int64_t lastFid_ = -1;
    int64_t delivered_ = 0;
    bool started_ = false;
    ShapeDamageWatch shapes_;
};

} // namespace tarnwick::gdal
