#pragma once
// Appending and patching little-endian fields in a byte buffer, the byte order of both the BIFF8
// records and the compound document that holds them.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnwick::sheet {

using Bytes = std::vector<uint8_t>;

inline void PutU8(Bytes& out, uint8_t v) {
    out.push_back(v);
}
inline void PutU16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(Bytes& out, uint32_t v) {
    PutU16(out, static_cast<uint16_t>(v));
    PutU16(out, static_cast<uint16_t>(v >> 16));
}
inline void PutU64(Bytes& out, uint64_t v) {
    PutU32(out, static_cast<uint32_t>(v));
    PutU32(out, static_cast<uint32_t>(v >> 32));
}
inline void PutF64(Bytes& out, double v) {
    PutU64(out, std::bit_cast<uint64_t>(v));
}

inline void PatchU16(Bytes& out, std::size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PatchU32(Bytes& out, std::size_t at, uint32_t v) {
    PatchU16(out, at, static_cast<uint16_t>(v));
    PatchU16(out, at + 2, static_cast<uint16_t>(v >> 16));
}

} // namespace tarnwick::sheet
