/*
 * Fills the table of contents from a map and links its rows with the layers both ways. Show
 * empties and refills the tree and the layer list together, and Add goes down through composite
 * layers, giving each row its layer's index in that list. LayerOf reads the index back, ItemOf
 * searches the rows for a layer, and ShowSelection uses LayerOf to refresh a row's count.
 */
#include "hosts/desktop/LayerTree.h"

#include "platform/IFeatureClass.h"
#include "platform/IFeatureCursor.h"
#include "platform/qt/QtText.h"

#include <QTreeWidgetItemIterator>

namespace tarnwick::desktop {

namespace {

constexpr int kLayerIndexRole = Qt::UserRole;

QString KindOf(ILayer& layer) {
    if (dynamic_cast<IGroupLayer*>(&layer) != nullptr) {
        return QStringLiteral("Group");
    }
    auto* featureLayer = dynamic_cast<IFeatureLayer*>(&layer);
    if (featureLayer == nullptr) {
        return QStringLiteral("Other");
    }
    auto featureClass = featureLayer->FeatureClass();
    // A layer without a feature class takes the null type, which has no case of its own and so
    // reads "Features".
    switch (featureClass ? featureClass->ShapeType() : geometry_type::kNull) {
    case geometry_type::kPoint:
        return QStringLiteral("Point");
    case geometry_type::kMultipoint:
        return QStringLiteral("Multipoint");
    case geometry_type::kPolyline:
        return QStringLiteral("Polyline");
    case geometry_type::kPolygon:
        return QStringLiteral("Polygon");
    default:
        return QStringLiteral("Features");
    }
}

} // namespace

LayerTree::LayerTree(QTreeWidget& tree) : tree_(tree) {
    tree_.setColumnCount(3);
    tree_.setHeaderLabels(
        {QStringLiteral("Layer"), QStringLiteral("Kind"), QStringLiteral("Selected")});
    tree_.setRootIsDecorated(true);
}

void LayerTree::Show(IMap& map) {
    // Rows hold indexes into layers_, so both are cleared together; an old row would otherwise
    // point to a different layer.
    tree_.clear();
    layers_.clear();
    const int32_t count = map.LayerCount();
    for (int32_t i = 0; i < count; ++i) {
        Add(map.Layer(i), nullptr);
    }
    tree_.expandAll();
    for (int column = 0; column < tree_.columnCount(); ++column) {
        tree_.resizeColumnToContents(column);
    }
}

void LayerTree::Add(const std::shared_ptr<ILayer>& layer, QTreeWidgetItem* parent) {
    if (!layer) {
        return;
    }
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree_);
    item->setText(kNameColumn, qt::ToQString(layer->Name()));
    item->setText(kKindColumn, KindOf(*layer));
    // The size before push_back is the index this layer is about to get. A group of two layers
    // followed by a single layer gives 0 for the group, 1 and 2 for its members and 3 for the
    // last.
    item->setData(kNameColumn, kLayerIndexRole, static_cast<qulonglong>(layers_.size()));
    layers_.push_back(layer);
    // Looks the layer up through the row's index, so it must come after both setData and
    // push_back.
    ShowSelection(*item);
    if (auto composite = QueryInterface<ICompositeLayer>(layer)) {
        const int32_t count = composite->Count();
        for (int32_t i = 0; i < count; ++i) {
            Add(composite->Layer(i), item);
        }
    }
}

std::shared_ptr<ILayer> LayerTree::LayerOf(const QTreeWidgetItem* item) const {
    if (item == nullptr) {
        return nullptr;
    }
    bool ok = false;
    // A row without an index leaves ok false, and an index past the end is refused too; both give
    // null.
    const qulonglong index = item->data(kNameColumn, kLayerIndexRole).toULongLong(&ok);
    return ok && index < layers_.size() ? layers_[index] : nullptr;
}

QTreeWidgetItem* LayerTree::ItemOf(const ILayer& layer) const {
    for (QTreeWidgetItemIterator it(&tree_); *it != nullptr; ++it) {
        // Compares addresses, so two layers of the same name are told apart.
        if (LayerOf(*it).get() == &layer) {
            return *it;
        }
    }
    return nullptr;
}

void LayerTree::ShowSelection(QTreeWidgetItem& item) {
    auto selection = QueryInterface<IFeatureSelection>(LayerOf(&item));
    auto set = selection ? selection->SelectionSet() : nullptr;
    // A blank cell means there is no selection set, whereas a set with nothing in it shows 0.
    item.setText(kSelectedColumn, set ? QString::number(set->Count()) : QString());
}

} // namespace tarnwick::desktop
