/*
 * Builds selection sets from a stored filter and its count, so that handing one out takes no new
 * count.
 */
#include "platform/gdal/GdalFeatureLayer.h"

#include "platform/gdal/GdalSelectionSet.h"

namespace tarnwick::gdal {

std::shared_ptr<ISelectionSet> GdalFeatureLayer::SelectionSet() {
    return std::make_shared<GdalSelectionSet>(featureClass_, selectionWhere_, selectionCount_);
}

void GdalFeatureLayer::SetSelectionWhere(const std::string& where) {
    // Counted before either member changes, so that a filter that raises leaves both as they were.
    const int64_t count = where.empty() ? 0 : featureClass_->CountWhere(where);
    selectionWhere_ = where;
    selectionCount_ = count;
}

} // namespace tarnwick::gdal
