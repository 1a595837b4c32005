#pragma once
// The signatures and markers of a zip archive's records, shared by its writer and its reader.

#include <cstdint>

namespace tarnwick::sheet::zip {

inline constexpr uint32_t kLocalHeader = 0x04034b50;
inline constexpr uint32_t kCentralHeader = 0x02014b50;
inline constexpr uint32_t kEndOfDirectory = 0x06054b50;
inline constexpr uint32_t kZip64EndOfDirectory = 0x06064b50;
inline constexpr uint32_t kZip64Locator = 0x07064b50;
inline constexpr uint16_t kZip64Extra = 0x0001;
// A 32-bit size or offset of all ones: the value is in the zip64 extra field or record.
inline constexpr uint32_t kMax32 = 0xFFFFFFFFu;

} // namespace tarnwick::sheet::zip
