#pragma once
// Short in-memory maps for the tests of the command and the dialog.

#include "platform/memory/MemoryFeatureClass.h"
#include "platform/memory/MemoryMap.h"

#include <memory>
#include <string>

namespace tarnwick::testing {

inline std::shared_ptr<memory::MemoryFeatureLayer> Layer(const std::string& name,
                                                         int32_t shapeType) {
    return memory::MakeFeatureLayer(name, shapeType, {{"OBJECTID", field_type::kOID}});
}

inline std::shared_ptr<memory::MemoryRasterLayer> Raster(const std::string& name) {
    return std::make_shared<memory::MemoryRasterLayer>(name);
}

} // namespace tarnwick::testing
