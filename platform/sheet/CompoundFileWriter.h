#pragma once
// A compound document (the OLE2 container of .xls files) holding one stream, written in 512-byte
// sectors with as many FAT and DIFAT sectors as its size needs.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace tarnwick::sheet {

using ByteSink = std::function<void(std::span<const uint8_t>)>;

// Writes the container holding `stream` under `name` (at most 31 ASCII characters) through
// `write`, front to back. Streams shorter than 4,096 bytes are padded to that size so that they
// live in regular sectors; readers of BIFF8 stop at the last EOF record.
void WriteCompoundFile(std::string_view name, std::span<const uint8_t> stream,
                       const ByteSink& write);

} // namespace tarnwick::sheet
