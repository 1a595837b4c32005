/*
 * Reads an OGR layer one feature at a time and turns failures that GDAL reports weakly or not at
 * all into kMapDataError. NextFeatureReusing drives it: ReadNext fetches and checks a feature,
 * OfTheLayersKind passes over or refuses other kinds, CheckGeometryTextWasRead looks at what is
 * left, and CheckNothingWasSkipped compares counts at the end. Failing paths call End before they
 * raise, so the handle goes back and later calls return null. lastFid_, started_ and delivered_
 * carry the position between reads.
 */
#include "platform/gdal/GdalFeatureCursor.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/gdal/GdalFeature.h"
#include "platform/gdal/GdalTypeCodes.h"

#include <ogrsf_frmts.h>
#include <typeinfo>

namespace tarnwick::gdal {

GdalFeatureCursor::GdalFeatureCursor(std::shared_ptr<const GdalLayerInfo> info,
                                     GdalLayerReaders::Lease lease, Reading reading)
    : info_(std::move(info)), lease_(std::move(lease)), reading_(reading) {}

// May be called twice, since an emptied collector and a released lease leave nothing to do. The
// layer must not be used after it.
void GdalFeatureCursor::End() {
    resident_.reset();
    lease_.Release();
}

bool GdalFeatureCursor::Unfiltered() {
    OGRLayer& layer = lease_.Layer();
    return layer.GetAttrQueryString() == nullptr && layer.GetSpatialFilter() == nullptr;
}

// The counts are compared only where they must agree: with a filter, with one kind picked out, or
// in a database others write to, they may rightly differ.
void GdalFeatureCursor::CheckNothingWasSkipped() {
    OGRLayer& layer = lease_.Layer();
    if (!info_->countsAreStable || !Unfiltered() || info_->kindOnly != 0 ||
        !layer.TestCapability(OLCFastFeatureCount)) {
        return;
    }
    GIntBig count = 0;
    {
        // Gone before End, which may take the resident collector away beneath it.
        GdalErrorCollector errors;
        // FALSE asks OGR not to count by reading; the -1 it gives when it does not know passes the
        // test below. A count of 10 after 8 delivered raises, 8 after 8 does not.
        count = layer.GetFeatureCount(FALSE);
    }
    // A shapefile whose .dbf holds fewer records than its .shp ends early without a word.
    if (count > delivered_) {
        End();
        Raise(errors::kMapDataError, kGdalSource,
              "Cannot read all features of " + info_->Describe() + ": it holds " +
                  std::to_string(count) + " but only " + std::to_string(delivered_) +
                  " could be read");
    }
}

void GdalFeatureCursor::CheckGeometryTextWasRead(const OGRFeature& feature) {
    const int field = info_->geometryTextField;
    if (field < 0 || feature.GetGeometryRef() != nullptr || !feature.IsFieldSetAndNotNull(field)) {
        return;
    }
    // GDAL gives a row whose geometry text it cannot parse no geometry, and says nothing: a
    // file cut inside its last row would be exported as done.
    const std::string text = feature.GetFieldAsString(field);
    // Blank text is a row without a shape, not a damaged one.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        return;
    }
    End();
    Raise(errors::kMapDataError, kGdalSource,
          "Cannot read feature " + std::to_string(feature.GetFID()) + " of " + info_->Describe() +
              ": its geometry text '" + (text.size() > 60 ? text.substr(0, 60) + "..." : text) +
              "' is not a whole geometry; the file may be cut short or damaged");
}

std::shared_ptr<IFeature> GdalFeatureCursor::NextFeature() {
    return NextFeatureReusing(nullptr);
}

bool GdalFeatureCursor::OfTheLayersKind(const OGRFeature& feature) {
    const OGRGeometry* geometry = feature.GetGeomFieldRef(info_->geometryField);
    if (info_->kindOnly != 0) {
        return geometry != nullptr && ShapeKindOf(geometry->getGeometryType()) == info_->kindOnly;
    }
    if (info_->kindsUnread && geometry != nullptr) {
        const int32_t kind = ShapeKindOf(geometry->getGeometryType());
        // Multipoints count as kPoint, so a layer whose first shape was a multipoint must compare
        // as points, or its next point would be refused.
        const int32_t first = info_->shapeType == geometry_type::kMultipoint ? geometry_type::kPoint
                                                                             : info_->shapeType;
        // Shapes of kind 0 pass, and so does every shape when the layer's own type has no kind
        // name. After a first polyline, a polygon raises.
        if (kind != 0 && ShapeKindName(first)[0] != '\0' && kind != first) {
            const std::string message =
                "The " + info_->Describe() + " holds shapes of several kinds: feature " +
                std::to_string(feature.GetFID()) + " is a " + geometry->getGeometryName() +
                " where its first shape was a " + ShapeKindName(first) +
                "; export each kind as a layer of its own, named '" + info_->layerName + " " +
                ShapeKindName(first) + "', '" + info_->layerName + " " + ShapeKindName(kind) +
                "' and so on (--list shows them)";
            End();
            Raise(errors::kMapDataError, kGdalSource, message);
        }
    }
    return true;
}

OgrFeaturePtr GdalFeatureCursor::ReadNext() {
    shapes_.Start(*lease_.Dataset());
    const auto debug = shapes_.CatchesEveryRead() ? GdalErrorCollector::Debug::Caught
                                                  : GdalErrorCollector::Debug::Ignored;
    std::optional<GdalErrorCollector> local;
    if (reading_ == Reading::OnOneThread) {
        // The first read settles the debug mode; later reads only reset the collector they find.
        if (!resident_) {
            resident_.emplace(debug);
        }
        resident_->Reset(); // what came between reads is not this read's
    } else {
        local.emplace(debug);
    }
    // Refers into resident_ or local, so it must not be used once that one is reset: the message
    // is built before the resets below.
    const GdalErrorCollector& errors = resident_ ? *resident_ : *local;
    OgrFeaturePtr feature(lease_.Layer().GetNextFeature());
    // Writing a value GDAL could not read as stored would report a damaged export as done.
    if (errors.Failed() || errors.WarnedOfALostValue()) {
        // Without a feature, GDAL's message and the last good feature are what locate the fault.
        const std::string which =
            feature ? "feature " + std::to_string(feature->GetFID())
                    : (started_ ? "the feature after feature " + std::to_string(lastFid_)
                                : std::string("the first feature"));
        const std::string message =
            "Cannot read " + which + " of " + info_->Describe() + ": " + errors.Message();
        feature.reset();
        local.reset();
        End();
        Raise(errors::kMapDataError, kGdalSource, message);
    }
    std::optional<std::string> damage =
        shapes_.Damage(*info_, lease_.Layer(), feature.get(), errors);
    local.reset();
    // With a filter, reaching the end says nothing about the features left out, so this is asked
    // only of an unfiltered walk.
    if (!damage && !feature && Unfiltered()) {
        damage = shapes_.DamageNotFound(*info_);
    }
    if (damage) {
        feature.reset();
        End();
        Raise(errors::kMapDataError, kGdalSource, *damage);
    }
    return feature;
}

std::shared_ptr<IFeature>
GdalFeatureCursor::NextFeatureReusing(std::shared_ptr<IFeature> previous) {
    if (!lease_) {
        return nullptr;
    }
    OgrFeaturePtr feature = ReadNext();
    // Features of other kinds move lastFid_ on, so that a later failure is placed correctly, but
    // do not add to delivered_.
    while (feature && !OfTheLayersKind(*feature)) {
        started_ = true;
        lastFid_ = feature->GetFID();
        feature = ReadNext();
    }
    if (!feature) {
        CheckNothingWasSkipped();
        End();
        return nullptr;
    }
    started_ = true;
    CheckGeometryTextWasRead(*feature);
    ++delivered_;
    lastFid_ = feature->GetFID();
    // The exact type, then the object itself: no cast through the hierarchy for every feature.
    if (previous && previous.use_count() == 1 && typeid(*previous) == typeid(GdalFeature)) {
        // The pointer is passed by value, so a use count of 1 means the caller moved it in. A
        // caller that keeps a copy makes it 2 and gets a new object, as its feature would
        // otherwise change under it.
        auto* reused = static_cast<GdalFeature*>(previous.get());
        if (reused->RefillableWith(*info_)) {
            reused->Refill(std::move(feature), lease_.Dataset());
            return previous;
        }
    }
    return std::make_shared<GdalFeature>(info_, lease_.Dataset(), std::move(feature));
}

} // namespace tarnwick::gdal
