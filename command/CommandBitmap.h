#pragma once
// The command's picture: bitmap resource 101 carried inside the library.

#include <cstdint>
#include <span>

namespace tarnwick {

inline constexpr int32_t kCommandBitmapResource = 101;

// The bytes of a bitmap resource as a complete .bmp file; empty for an unknown id.
std::span<const uint8_t> LoadBitmapResource(int32_t id);

} // namespace tarnwick
