#pragma once
// A map layer over one OGR layer, with a selection given by an OGR attribute filter.

#include "platform/ILayer.h"
#include "platform/gdal/GdalFeatureClass.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick::gdal {

class GdalFeatureLayer final : public IFeatureLayer,
                               public IFeatureSelection,
                               public IAttributeSelection {
public:
    explicit GdalFeatureLayer(std::shared_ptr<GdalFeatureClass> featureClass)
        : featureClass_(std::move(featureClass)) {}

    // OGR's layer name.
    std::string Name() override { return featureClass_->Info().layerName; }
    std::shared_ptr<IFeatureClass> FeatureClass() override { return featureClass_; }
    bool Selectable() override { return selectable_; }
    void SetSelectable(bool selectable) override { selectable_ = selectable; }
    // The selection as it is now; no selection is an empty set.
    std::shared_ptr<ISelectionSet> SelectionSet() override;

    // Selects the features that pass the OGR attribute filter, and counts them (with
    // Counting::WhereKnown, only where OGR knows the count without reading them, else the count
    // is -1); "" clears the selection. An invalid filter raises kMapDataError with GDAL's message
    // naming the layer, and leaves the selection as it was.
    enum class Counting { Always, WhereKnown };
    void SetSelectionWhere(const std::string& where, Counting counting = Counting::Always);
    // The same, counted only where OGR knows the count without reading the features.
    void SelectWhere(const std::string& where) override {
        SetSelectionWhere(where, Counting::WhereKnown);
    }
    const std::string& SelectionWhere() const { return selectionWhere_; }
    const GdalLayerInfo& Info() const { return featureClass_->Info(); }

private:
    std::shared_ptr<GdalFeatureClass> featureClass_;
    bool selectable_ = true;
    std::string selectionWhere_;
    int64_t selectionCount_ = 0;
};

} // namespace tarnwick::gdal
