#pragma once
// A group of the project's layer tree as a group layer: its children, in the order of the layers
// panel, are its members; a nested group is a member that is a group layer in turn.

#include "platform/ILayer.h"

#include <QPointer>
#include <cstdint>
#include <memory>
#include <qgslayertreegroup.h>
#include <string>

namespace tarnwick::qgis {

class QgisGroupLayer final : public IGroupLayer {
public:
    explicit QgisGroupLayer(QgsLayerTreeGroup& group);

    // The group's name; the last one known once the group has gone.
    std::string Name() override;
    // The members as the tree has them now; none once the group has gone.
    int32_t Count() override;
    // Raises kSubscriptOutOfRange for an index that names no member.
    std::shared_ptr<ILayer> Layer(int32_t index) override;

private:
    QPointer<QgsLayerTreeGroup> group_;
    std::string name_;
};

} // namespace tarnwick::qgis
