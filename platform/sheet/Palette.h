#pragma once
// The application's default 56-colour palette, which its ColorIndex properties index from 1.

#include <cstdint>

namespace tarnwick::sheet {

inline constexpr int16_t kPaletteSize = 56;

// 0xRRGGBB of colour index 1 to 56.
uint32_t PaletteColor(int16_t colorIndex);

// In a BIFF8 file the palette starts after 8 fixed colours, so index n is stored as n + 7.
inline uint16_t Biff8ColorIndex(int16_t colorIndex) {
    return static_cast<uint16_t>(colorIndex + 7);
}

} // namespace tarnwick::sheet
