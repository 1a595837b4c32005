/*
 * Count() answers from the number stored at construction, while Search() runs the selection's
 * where clause on the feature class, narrowed by the caller's filter.
 */
#include "platform/gdal/GdalSelectionSet.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/gdal/GdalErrorCollector.h"

#include <limits>

namespace tarnwick::gdal {

int32_t GdalSelectionSet::Count() {
    if (count_ > std::numeric_limits<int32_t>::max()) {
        Raise(errors::kOverflow, kGdalSource, errors::kOverflowText);
    }
    return static_cast<int32_t>(count_);
}

std::shared_ptr<ICursor> GdalSelectionSet::Search(const IQueryFilter* filter, bool /*recycling*/) {
    if (where_.empty()) {
        return std::make_shared<GdalFeatureCursor>(nullptr, GdalLayerReaders::Lease());
    }
    const std::string extra = filter != nullptr ? filter->WhereClause() : std::string();
    // The brackets keep an OR inside either part together: "a = 1 OR a = 2" with "b = 3" becomes
    // "(a = 1 OR a = 2) AND (b = 3)".
    return featureClass_->SearchWhere(extra.empty() ? where_
                                                    : "(" + where_ + ") AND (" + extra + ")");
}

} // namespace tarnwick::gdal
