/*
 * Hands out a group's layers by index, and turns an index outside the group into an error that
 * names it.
 */
#include "platform/gdal/GdalGroupLayer.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/QuotedName.h"
#include "platform/gdal/GdalErrorCollector.h"

namespace tarnwick::gdal {

std::shared_ptr<ILayer> GdalGroupLayer::Layer(int32_t index) {
    if (index < 0 || index >= Count()) {
        Raise(errors::kSubscriptOutOfRange, kGdalSource,
              std::string(errors::kSubscriptOutOfRangeText) + ": layer " + std::to_string(index) +
                  " of group layer " + QuotedName(name_) + ", which has " +
                  std::to_string(Count()));
    }
    // With three layers, 0 to 2 get here, while -1 and 3 raise.
    return layers_[static_cast<size_t>(index)];
}

} // namespace tarnwick::gdal
