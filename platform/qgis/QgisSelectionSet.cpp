/*
 * Holds a fixed list of ids and leaves the reading to the feature class, which is needed by Search
 * but not by Count.
 */
#include "platform/qgis/QgisSelectionSet.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/qgis/QgisSource.h"

#include <limits>

namespace tarnwick::qgis {

int32_t QgisSelectionSet::Count() {
    // Compared as size_t before the cast, since a larger count would not survive the narrowing to
    // int32_t.
    if (ids_.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        Raise(errors::kOverflow, kQgisSource, errors::kOverflowText);
    }
    return static_cast<int32_t>(ids_.size());
}

std::shared_ptr<ICursor> QgisSelectionSet::Search(const IQueryFilter* filter, bool /*recycling*/) {
    if (!featureClass_) {
        Raise(errors::kMapDataError, kQgisSource,
              "The selection of a layer that has lost its data cannot be read");
    }
    // A null filter becomes an empty clause, which means no filter.
    return featureClass_->SearchIds(ids_, filter != nullptr ? filter->WhereClause() : "");
}

} // namespace tarnwick::qgis
