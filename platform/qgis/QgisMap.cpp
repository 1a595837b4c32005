/*
 * Reads the project's layer tree and reference afresh at each call, holding only a QPointer to the
 * project. Layer makes a new wrapper each time, so two calls with the same index give different
 * objects.
 */
#include "platform/qgis/QgisMap.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/qgis/QgisLayers.h"
#include "platform/qgis/QgisSource.h"
#include "platform/qgis/QgisSpatialReference.h"

#include <qgslayertree.h>
#include <string>

namespace tarnwick::qgis {

int32_t QgisMap::LayerCount() {
    return project_.isNull() ? 0
                             : static_cast<int32_t>(project_->layerTreeRoot()->children().size());
}

std::shared_ptr<ILayer> QgisMap::Layer(int32_t index) {
    // A project that has gone counts 0 layers, so this check also keeps the line below from using
    // a null project_.
    if (index < 0 || index >= LayerCount()) {
        Raise(errors::kSubscriptOutOfRange, kQgisSource,
              std::string(errors::kSubscriptOutOfRangeText) + ": layer " + std::to_string(index) +
                  " of a map of " + std::to_string(LayerCount()));
    }
    return LayerOfNode(*project_->layerTreeRoot()->children().at(index));
}

std::shared_ptr<ISpatialReference> QgisMap::SpatialReference() {
    if (project_.isNull()) {
        return nullptr;
    }
    return ReferenceOf(project_->crs(), "the project");
}

} // namespace tarnwick::qgis
