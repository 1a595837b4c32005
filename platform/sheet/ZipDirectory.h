#pragma once
// The central directory of a zip archive as ZipWriter writes it, zip64 records and fields
// included, so that a saved workbook can be read back whatever its size. Only what reading the
// entries back needs: no multi-disk archives, no encryption.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarnwick::sheet {

struct ZipEntryInfo {
    std::string name;
    uint16_t method = 0; // 0 stored, 8 deflated
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint64_t localHeaderOffset = 0;
};

// Fills `bytes` from the archive at `offset`; false when the archive has fewer bytes there.
using ZipReadAt = std::function<bool(uint64_t offset, std::span<uint8_t> bytes)>;

// The entries of an archive of `archiveSize` bytes, or none when its end records or its
// directory are missing, cut or inconsistent.
std::optional<std::vector<ZipEntryInfo>> ReadZipDirectory(uint64_t archiveSize,
                                                          const ZipReadAt& read);

// Where the entry's data begins, after its local header; none when that header is not one.
std::optional<uint64_t> ZipEntryDataOffset(const ZipEntryInfo& entry, const ZipReadAt& read);

} // namespace tarnwick::sheet
