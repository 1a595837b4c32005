#pragma once
// The map over a QGIS project: the top-level nodes of its layer tree in the order of the layers
// panel, and the project's coordinate reference system as the reference every shape is
// projected into. It reads the tree at each call, so it follows the project as the user edits it.

#include "platform/IMap.h"

#include <QPointer>
#include <cstdint>
#include <memory>
#include <qgsproject.h>

namespace tarnwick::qgis {

class QgisMap final : public IMap {
public:
    explicit QgisMap(QgsProject& project) : project_(&project) {}

    // None once the project has gone.
    int32_t LayerCount() override;
    // Raises kSubscriptOutOfRange for an index that names no layer.
    std::shared_ptr<ILayer> Layer(int32_t index) override;
    // None when the project has no valid reference; raises kProjectionError when PROJ does not
    // understand it.
    std::shared_ptr<ISpatialReference> SpatialReference() override;

private:
    QPointer<QgsProject> project_;
};

} // namespace tarnwick::qgis
