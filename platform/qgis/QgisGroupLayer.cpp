/*
 * Shows a layer tree group as a list of members without keeping any: Count and Layer read the
 * children at each call, and Layer has LayerOfNode make a new object each time. An index therefore
 * holds only until the tree changes.
 */
#include "platform/qgis/QgisGroupLayer.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/qgis/QgisLayers.h"
#include "platform/qgis/QgisShownName.h"
#include "platform/qgis/QgisSource.h"

namespace tarnwick::qgis {

QgisGroupLayer::QgisGroupLayer(QgsLayerTreeGroup& group)
    : group_(&group), name_(ShownName(group.name())) {}

std::string QgisGroupLayer::Name() {
    if (!group_.isNull()) {
        name_ = ShownName(group_->name());
    }
    return name_;
}

int32_t QgisGroupLayer::Count() {
    return group_.isNull() ? 0 : static_cast<int32_t>(group_->children().size());
}

std::shared_ptr<ILayer> QgisGroupLayer::Layer(int32_t index) {
    // Count is 0 once the group has gone, so every index raises here and group_ is not
    // dereferenced below.
    if (index < 0 || index >= Count()) {
        Raise(errors::kSubscriptOutOfRange, kQgisSource,
              std::string(errors::kSubscriptOutOfRangeText) + ": layer " + std::to_string(index) +
                  " of group layer '" + Name() + "', which has " + std::to_string(Count()));
    }
    return LayerOfNode(*group_->children().at(index));
}

} // namespace tarnwick::qgis
