#pragma once
// The features of a layer selected in QGIS when the set was taken: later changes to the
// selection do not reach it.

#include "platform/IFeatureCursor.h"
#include "platform/qgis/QgisFeatureClass.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwick::qgis {

class QgisSelectionSet final : public ISelectionSet {
public:
    // Without a feature class (a layer that lost its data) the set is empty and cannot be read.
    QgisSelectionSet(std::shared_ptr<QgisFeatureClass> featureClass, std::vector<QgsFeatureId> ids)
        : featureClass_(std::move(featureClass)), ids_(std::move(ids)) {}

    // Raises kOverflow when the count does not fit.
    int32_t Count() override;
    // The selected features that also pass the filter (a QGIS expression), in the order of
    // their ids, as a QgisFeatureCursor.
    std::shared_ptr<ICursor> Search(const IQueryFilter* filter, bool recycling) override;

private:
    std::shared_ptr<QgisFeatureClass> featureClass_;
    std::vector<QgsFeatureId> ids_;
};

} // namespace tarnwick::qgis
