/*
 * Holds a layer's selection as a filter text and a count, and makes a selection set from them on
 * request.
 */
#include "platform/gdal/GdalFeatureLayer.h"

#include "platform/gdal/GdalSelectionSet.h"

namespace tarnwick::gdal {

std::shared_ptr<ISelectionSet> GdalFeatureLayer::SelectionSet() {
    return std::make_shared<GdalSelectionSet>(featureClass_, selectionWhere_, selectionCount_);
}

void GdalFeatureLayer::SetSelectionWhere(const std::string& where, Counting counting) {
    int64_t count = 0;
    if (!where.empty() && counting == Counting::Always) {
        count = featureClass_->CountWhere(where);
    } else if (!where.empty()) {
        featureClass_->CheckWhere(where);
        count = featureClass_->KnownCountWhere(where);
    }
    // Stored only after the calls that may raise, so a refused filter leaves both as they were.
    selectionWhere_ = where;
    selectionCount_ = count;
}

} // namespace tarnwick::gdal
