#pragma once
// A map layer over one vector layer of the project that has geometry, with QGIS's selection as
// its selection. Whether the layer is selectable is kept in the layer's custom properties, so that
// it is saved with the project.

#include "platform/ILayer.h"
#include "platform/qgis/QgisFeatureClass.h"

#include <QPointer>
#include <memory>
#include <qgsvectorlayer.h>
#include <string>

namespace tarnwick::qgis {

// The custom property of a layer that holds our selectable flag; absent means selectable.
inline constexpr const char* kSelectableProperty = "tarnwick2xl/selectable";

class QgisFeatureLayer final : public IFeatureLayer, public IFeatureSelection {
public:
    explicit QgisFeatureLayer(QgsVectorLayer& layer);

    // The name in the layers panel; the last one known once the layer has gone.
    std::string Name() override;
    // The feature class of the layer as it is now; none when the layer has lost its data source
    // or left the project. The same object while the layer's kind, fields and reference stay
    // as they are, so that callers may hold on to the class by reference.
    std::shared_ptr<IFeatureClass> FeatureClass() override;
    bool Selectable() override;
    void SetSelectable(bool selectable) override;
    // The features selected now; no selection is an empty set.
    std::shared_ptr<ISelectionSet> SelectionSet() override;

    QgsVectorLayer* Layer() const { return layer_.data(); }

private:
    std::shared_ptr<QgisFeatureClass> CurrentFeatureClass();

    QPointer<QgsVectorLayer> layer_;
    std::string name_;
    std::shared_ptr<QgisFeatureClass> featureClass_;
};

} // namespace tarnwick::qgis
