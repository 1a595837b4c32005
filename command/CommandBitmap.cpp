#include "command/CommandBitmap.h"

namespace tarnwick {

std::span<const uint8_t> LoadBitmapResource(int32_t) { return {}; }

} // namespace tarnwick
