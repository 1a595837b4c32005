/*
 * Hands out a map's top-level layers by zero-based index; an index below 0 or not below
 * LayerCount() raises kSubscriptOutOfRange with both numbers in the message, before the vector is
 * touched.
 */
#include "platform/gdal/GdalMap.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/gdal/GdalErrorCollector.h"

#include <string>

namespace tarnwick::gdal {

std::shared_ptr<ILayer> GdalMap::Layer(int32_t index) {
    if (index < 0 || index >= LayerCount()) {
        Raise(errors::kSubscriptOutOfRange, kGdalSource,
              std::string(errors::kSubscriptOutOfRangeText) + ": layer " + std::to_string(index) +
                  " of a map of " + std::to_string(LayerCount()));
    }
    return layers_[static_cast<size_t>(index)];
}

} // namespace tarnwick::gdal
