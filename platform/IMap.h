#pragma once
// A map: its top-level layers in map order and its spatial reference.

#include "platform/Unknown.h"

#include <cstdint>
#include <memory>

namespace tarnwick {

class ILayer;
class ISpatialReference;

class IMap : public virtual IUnknown {
public:
    virtual int32_t LayerCount() = 0;
    // Index from 0; an index out of range raises an error.
    virtual std::shared_ptr<ILayer> Layer(int32_t index) = 0;
    // Target of every projection; none when the map has no reference.
    virtual std::shared_ptr<ISpatialReference> SpatialReference() = 0;
};

} // namespace tarnwick
