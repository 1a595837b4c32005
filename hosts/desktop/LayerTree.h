#pragma once
// The host's table of contents: the focus map's layers in order, group layers holding their
// members, with each feature layer's kind and the number of its selected features.

#include "platform/ILayer.h"
#include "platform/IMap.h"

#include <QTreeWidget>
#include <memory>
#include <vector>

namespace tarnwick::desktop {

class LayerTree {
public:
    explicit LayerTree(QTreeWidget& tree);

    // Shows the map's layers in place of what was shown.
    void Show(IMap& map);
    // The layer an item shows, or none.
    std::shared_ptr<ILayer> LayerOf(const QTreeWidgetItem* item) const;
    // The item of the layer, or none.
    QTreeWidgetItem* ItemOf(const ILayer& layer) const;
    // Shows the layer's selection count again.
    void ShowSelection(QTreeWidgetItem& item);

    static constexpr int kNameColumn = 0;
    static constexpr int kKindColumn = 1;
    static constexpr int kSelectedColumn = 2;

private:
    void Add(const std::shared_ptr<ILayer>& layer, QTreeWidgetItem* parent);

    QTreeWidget& tree_;
    // By the index each item holds.
    std::vector<std::shared_ptr<ILayer>> layers_;
};

} // namespace tarnwick::desktop
