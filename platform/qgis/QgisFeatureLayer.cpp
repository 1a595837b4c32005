/*
 * Wraps a vector layer that QGIS may delete at any time: the QPointer turns null then, and the
 * methods fall back on the last known name, no feature class, not selectable or an empty
 * selection. FeatureClass and SelectionSet both go through CurrentFeatureClass, so they share one
 * cached object.
 */
#include "platform/qgis/QgisFeatureLayer.h"

#include "platform/qgis/QgisSelectionSet.h"
#include "platform/qgis/QgisShownName.h"

#include <vector>

namespace tarnwick::qgis {

QgisFeatureLayer::QgisFeatureLayer(QgsVectorLayer& layer)
    : layer_(&layer), name_(ShownName(layer.name())) {}

std::string QgisFeatureLayer::Name() {
    if (!layer_.isNull()) {
        name_ = ShownName(layer_->name());
    }
    return name_;
}

std::shared_ptr<QgisFeatureClass> QgisFeatureLayer::CurrentFeatureClass() {
    if (layer_.isNull() || !layer_->isValid()) {
        featureClass_.reset();
    } else if (!featureClass_ || !featureClass_->Describes(*layer_)) {
        // Replaced only when the cached class no longer describes the layer; holders of the old
        // one keep it alive through their own pointers.
        featureClass_ = std::make_shared<QgisFeatureClass>(*layer_);
    }
    return featureClass_;
}

std::shared_ptr<IFeatureClass> QgisFeatureLayer::FeatureClass() {
    return CurrentFeatureClass();
}

bool QgisFeatureLayer::Selectable() {
    if (layer_.isNull()) {
        return false;
    }
    return layer_->customProperty(kSelectableProperty, true).toBool();
}

void QgisFeatureLayer::SetSelectable(bool selectable) {
    if (!layer_.isNull()) {
        layer_->setCustomProperty(kSelectableProperty, selectable);
    }
}

std::shared_ptr<ISelectionSet> QgisFeatureLayer::SelectionSet() {
    auto featureClass = CurrentFeatureClass();
    if (!featureClass) {
        return std::make_shared<QgisSelectionSet>(nullptr, std::vector<QgsFeatureId>{});
    }
    // A feature class implies that layer_ is live and valid, so it is not tested again. The ids
    // are copied, which detaches the set from later selection changes.
    const QgsFeatureIds& selected = layer_->selectedFeatureIds();
    return std::make_shared<QgisSelectionSet>(
        std::move(featureClass), std::vector<QgsFeatureId>(selected.begin(), selected.end()));
}

} // namespace tarnwick::qgis
