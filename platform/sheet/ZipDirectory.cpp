/*
 * Reads a zip archive from its end: the end record gives the place of the central directory, by
 * way of the zip64 records when its own fields are too narrow, and the directory gives the
 * entries. All access goes through the caller's read function, and lengths found in the directory
 * are checked before they are used to slice its buffer. A failed read or check yields no result
 * instead of a partial one. Where an entry's data begins is worked out separately, from its local
 * header.
 */
#include "platform/sheet/ZipDirectory.h"

#include "platform/sheet/ZipRecords.h"

#include <algorithm>
#include <array>

namespace tarnwick::sheet {

namespace {

using namespace zip;

// Byte lengths of the records' fixed parts, without the names, extra fields and comments that may
// follow.
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
// Both the longest possible comment and the marker for an entry count that is held in the zip64
// record.
constexpr uint16_t kMax16 = 0xFFFF;

// Little-endian fields of a record read whole; reading past its end gives 0 and marks it bad.
class Fields {
public:
    explicit Fields(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t At(std::size_t at, std::size_t width) {
        // The bad mark is never cleared, so a caller can read several fields and test Bad once at
        // the end.
        if (at + width > bytes_.size()) {
            bad_ = true;
            return 0;
        }
        uint64_t value = 0;
        // Goes from the last byte down: 50 4B 01 02 becomes 0x02014B50.
        for (std::size_t i = width; i-- > 0;) {
            value = (value << 8) | bytes_[at + i];
        }
        return value;
    }
    uint16_t U16(std::size_t at) { return static_cast<uint16_t>(At(at, 2)); }
    uint32_t U32(std::size_t at) { return static_cast<uint32_t>(At(at, 4)); }
    uint64_t U64(std::size_t at) { return At(at, 8); }
    bool Bad() const { return bad_; }

private:
    std::span<const uint8_t> bytes_;
    bool bad_ = false;
};

struct DirectoryPlace {
    uint64_t entries = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
};

// The end record, which ends the archive as ZipWriter writes it (no comment), or before a
// comment of up to 64 KiB as other writers may leave.
std::optional<std::pair<uint64_t, std::vector<uint8_t>>> FindEnd(uint64_t archiveSize,
                                                                 const ZipReadAt& read) {
    if (archiveSize < kEndSize) {
        return std::nullopt;
    }
    // At most 22 + 65535 = 65557 bytes, the farthest back that the record can start.
    const uint64_t span = std::min<uint64_t>(archiveSize, kEndSize + kMax16);
    std::vector<uint8_t> tail(span);
    if (!read(archiveSize - span, tail)) {
        return std::nullopt;
    }
    // Searched from the back. A match counts only if its comment length reaches exactly to the
    // archive's end, which sorts out stray signature bytes. A 1000-byte archive without a comment
    // matches at once: 978 + 22 + 0 = 1000.
    for (std::size_t at = span - kEndSize + 1; at-- > 0;) {
        Fields end(std::span<const uint8_t>(tail).subspan(at));
        if (end.U32(0) == kEndOfDirectory && at + kEndSize + end.U16(20) == span) {
            return std::pair(
                archiveSize - span + at,
                std::vector<uint8_t>(tail.begin() + static_cast<std::ptrdiff_t>(at),
                                     tail.begin() + static_cast<std::ptrdiff_t>(at + kEndSize)));
        }
    }
    return std::nullopt;
}

std::optional<DirectoryPlace> FindDirectory(uint64_t archiveSize, const ZipReadAt& read) {
    const auto end = FindEnd(archiveSize, read);
    if (!end) {
        return std::nullopt;
    }
    const auto& [endAt, endBytes] = *end;
    Fields fields(endBytes);
    if (fields.U16(4) != 0 || fields.U16(6) != 0) {
        return std::nullopt; // spread over disks
    }
    DirectoryPlace place{fields.U16(10), fields.U32(12), fields.U32(16)};
    // One marker is enough to go to the zip64 record, which holds all three values in full.
    const bool zip64 = place.entries == kMax16 || place.size == kMax32 || place.offset == kMax32;
    if (!zip64) {
        return place;
    }
    // The zip64 end record, found through the locator just before the end record.
    std::array<uint8_t, kLocatorSize> locatorBytes{};
    if (endAt < kLocatorSize || !read(endAt - kLocatorSize, locatorBytes)) {
        return std::nullopt;
    }
    Fields locator(locatorBytes);
    const uint64_t recordAt = locator.U64(8);
    std::array<uint8_t, kZip64EndSize> recordBytes{};
    if (locator.U32(0) != kZip64Locator || recordAt > endAt || !read(recordAt, recordBytes)) {
        return std::nullopt;
    }
    Fields record(recordBytes);
    if (record.U32(0) != kZip64EndOfDirectory) {
        return std::nullopt;
    }
    return DirectoryPlace{record.U64(32), record.U64(40), record.U64(48)};
}

// The zip64 extra field holds, in this order, those of the sizes and the offset whose 32-bit
// fields are all ones.
bool ReadZip64Extra(Fields& extra, std::size_t length, ZipEntryInfo& entry, bool bigSize,
                    bool bigCompressed, bool bigOffset) {
    // Each field is a 2-byte id, a 2-byte length and its data; those with other ids are skipped by
    // their length.
    for (std::size_t at = 0; at + 4 <= length;) {
        const uint16_t id = extra.U16(at);
        const uint16_t size = extra.U16(at + 2);
        if (id == kZip64Extra) {
            std::size_t field = at + 4;
            const std::size_t fieldsEnd = field + size;
            for (auto [big, value] :
                 {std::pair{bigSize, &entry.size}, std::pair{bigCompressed, &entry.compressedSize},
                  std::pair{bigOffset, &entry.localHeaderOffset}}) {
                // A value is taken only if its 32-bit field was a marker, so the flags decide what
                // the 8 bytes mean: with just the offset marked, the first 8 are the offset.
                if (big) {
                    if (field + 8 > fieldsEnd) {
                        return false;
                    }
                    *value = extra.U64(field);
                    field += 8;
                }
            }
            return !extra.Bad();
        }
        at += 4 + size;
    }
    // Without a zip64 field the 32-bit values stand, unless one of them was a marker.
    return !(bigSize || bigCompressed || bigOffset);
}

} // namespace

std::optional<std::vector<ZipEntryInfo>> ReadZipDirectory(uint64_t archiveSize,
                                                          const ZipReadAt& read) {
    const auto place = FindDirectory(archiveSize, read);
    // Comparing the size with what is left after the offset avoids a sum that could overflow. An
    // entry takes at least 46 bytes, so 3 entries need a directory of 138 or more.
    if (!place || place->offset > archiveSize || place->size > archiveSize - place->offset ||
        place->entries > place->size / kCentralSize) {
        return std::nullopt;
    }
    std::vector<uint8_t> directory(place->size);
    if (!read(place->offset, directory)) {
        return std::nullopt;
    }
    std::vector<ZipEntryInfo> entries;
    std::size_t at = 0;
    for (uint64_t i = 0; i < place->entries; ++i) {
        // The length check below keeps this position within the directory. Exactly at its end the
        // fields read as 0, so the signature test fails.
        Fields header(std::span<const uint8_t>(directory).subspan(at));
        if (header.U32(0) != kCentralHeader) {
            return std::nullopt;
        }
        ZipEntryInfo entry;
        entry.method = header.U16(10);
        entry.crc = header.U32(16);
        entry.compressedSize = header.U32(20);
        entry.size = header.U32(24);
        const std::size_t nameLength = header.U16(28);
        const std::size_t extraLength = header.U16(30);
        const std::size_t commentLength = header.U16(32);
        entry.localHeaderOffset = header.U32(42);
        const std::size_t length = kCentralSize + nameLength + extraLength + commentLength;
        if (header.Bad() || at + length > directory.size()) {
            return std::nullopt;
        }
        entry.name.assign(directory.begin() + static_cast<std::ptrdiff_t>(at + kCentralSize),
                          directory.begin() +
                              static_cast<std::ptrdiff_t>(at + kCentralSize + nameLength));
        Fields extra(std::span<const uint8_t>(directory).subspan(at + kCentralSize + nameLength,
                                                                 extraLength));
        if (!ReadZip64Extra(extra, extraLength, entry, entry.size == kMax32,
                            entry.compressedSize == kMax32, entry.localHeaderOffset == kMax32)) {
            return std::nullopt;
        }
        entries.push_back(std::move(entry));
        at += length;
    }
    return entries;
}

std::optional<uint64_t> ZipEntryDataOffset(const ZipEntryInfo& entry, const ZipReadAt& read) {
    std::array<uint8_t, kLocalSize> bytes{};
    if (!read(entry.localHeaderOffset, bytes)) {
        return std::nullopt;
    }
    Fields header(bytes);
    if (header.U32(0) != kLocalHeader) {
        return std::nullopt;
    }
    // The local header's own lengths are used, since they can differ from the directory's:
    // ZipWriter may add the offset to the extra field there, but not here. With a 13-byte name, no
    // extra field and a header at 0, the data starts at 43.
    return entry.localHeaderOffset + kLocalSize + header.U16(26) + header.U16(28);
}

} // namespace tarnwick::sheet
