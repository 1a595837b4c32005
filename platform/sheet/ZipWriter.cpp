/*
 * Writes a zip archive strictly forward through a sink, without going back to patch headers. Each
 * entry is announced with its final sizes and checksum, then its bytes follow through Write;
 * offset_ counts what was sent and entryEnd_ is where the current entry must stop. Starting the
 * next entry or finishing requires the two to be equal. Finish then writes the directory from the
 * remembered entries.
 */
#include "platform/sheet/ZipWriter.h"

#include "platform/sheet/ZipRecords.h"

#include <algorithm>
#include <stdexcept>

namespace tarnwick::sheet {

namespace {

using namespace zip;

constexpr uint16_t kDeflated = 8;
// The versions a reader needs: 2.0 for deflate, 4.5 for zip64.
constexpr uint16_t kVersion = 20;
constexpr uint16_t kVersionZip64 = 45;
// 1 January 1980, midnight: a fixed time, so that the same sheet always gives the same file.
constexpr uint16_t kDosTime = 0;
// Years since 1980 from bit 9 up, the month in bits 5 to 8, the day below: 0, 1 and 1 give 33.
constexpr uint16_t kDosDate = (1 << 5) | 1;

// The caller decides on big for a whole group, so a small value is masked along with a large one
// and both are found in the zip64 field or record.
uint32_t Low32(uint64_t value, bool big) {
    return big ? kMax32 : static_cast<uint32_t>(value);
}

} // namespace

// Capped because 0xFFFFFFFF in a 32-bit field is itself the zip64 marker and cannot stand for a
// plain value.
ZipWriter::ZipWriter(Sink sink, uint64_t zip64From)
    : sink_(std::move(sink)), zip64From_(std::min<uint64_t>(zip64From, kMax32)) {}

void ZipWriter::AddEntry(std::string_view name, std::string_view content) {
    const DeflatedPiece piece = DeflatePiece(content);
    DeflatedTotal total;
    total.Add(piece);
    total.compressedSize += sizeof kDeflateEnd;
    BeginEntry(name, total);
    Write(piece.data);
    Write(kDeflateEnd);
}

void ZipWriter::BeginEntry(std::string_view name, const DeflatedTotal& total) {
    if (offset_ != entryEnd_) {
        throw std::logic_error("zip entry begun before the last one was complete");
    }
    // The directory needs the offset of the local header, so it is noted before any byte of the
    // entry is sent.
    entries_.push_back({std::string(name), total, offset_});
    const bool big = Big(total.size) || Big(total.compressedSize);
    Bytes header;
    PutU32(header, kLocalHeader);
    PutU16(header, big ? kVersionZip64 : kVersion);
    PutU16(header, 0); // flags
    PutU16(header, kDeflated);
    PutU16(header, kDosTime);
    PutU16(header, kDosDate);
    PutU32(header, total.crc);
    PutU32(header, Low32(total.compressedSize, big));
    PutU32(header, Low32(total.size, big));
    PutU16(header, static_cast<uint16_t>(name.size()));
    // 20 is the 4-byte id and length plus two 8-byte sizes.
    PutU16(header, big ? 20 : 0);
    header.insert(header.end(), name.begin(), name.end());
    if (big) {
        PutU16(header, kZip64Extra);
        PutU16(header, 16);
        PutU64(header, total.size);
        PutU64(header, total.compressedSize);
    }
    sink_(header);
    offset_ += header.size();
    entryEnd_ = offset_ + total.compressedSize;
}

void ZipWriter::Write(std::span<const uint8_t> bytes) {
    // Tested before the sink gets the bytes, so nothing beyond the announced size goes out.
    if (offset_ + bytes.size() > entryEnd_) {
        throw std::logic_error("zip entry longer than announced");
    }
    sink_(bytes);
    offset_ += bytes.size();
}

void ZipWriter::Finish() {
    if (offset_ != entryEnd_) {
        throw std::logic_error("zip entry shorter than announced");
    }
    const uint64_t directoryStart = offset_;
    Bytes directory;
    for (const Entry& entry : entries_) {
        // Sizes and offset are judged apart: extra is 16 bytes for the sizes, 8 for an offset, 24
        // for both. The order is fixed, since ReadZip64Extra takes the values by position.
        const bool bigSize = Big(entry.total.size) || Big(entry.total.compressedSize);
        const bool bigOffset = Big(entry.offset);
        Bytes extra;
        if (bigSize) {
            PutU64(extra, entry.total.size);
            PutU64(extra, entry.total.compressedSize);
        }
        if (bigOffset) {
            PutU64(extra, entry.offset);
        }
        PutU32(directory, kCentralHeader);
        PutU16(directory, (3 << 8) | kVersionZip64); // made on Unix
        PutU16(directory, bigSize || bigOffset ? kVersionZip64 : kVersion);
        PutU16(directory, 0);
        PutU16(directory, kDeflated);
        PutU16(directory, kDosTime);
        PutU16(directory, kDosDate);
        PutU32(directory, entry.total.crc);
        PutU32(directory, Low32(entry.total.compressedSize, bigSize));
        PutU32(directory, Low32(entry.total.size, bigSize));
        PutU16(directory, static_cast<uint16_t>(entry.name.size()));
        // The length includes the field's own 4-byte header, which extra does not hold.
        PutU16(directory, static_cast<uint16_t>(extra.empty() ? 0 : extra.size() + 4));
        PutU16(directory, 0);              // comment
        PutU16(directory, 0);              // disk
        PutU16(directory, 0);              // internal attributes
        PutU32(directory, 0100644u << 16); // a plain file, rw-r--r--
        PutU32(directory, Low32(entry.offset, bigOffset));
        directory.insert(directory.end(), entry.name.begin(), entry.name.end());
        if (!extra.empty()) {
            PutU16(directory, kZip64Extra);
            PutU16(directory, static_cast<uint16_t>(extra.size()));
            directory.insert(directory.end(), extra.begin(), extra.end());
        }
    }
    // Taken before the end records are appended to the same buffer, as they do not count as part
    // of the directory.
    const uint64_t directorySize = directory.size();
    const bool bigDirectory = Big(directoryStart) || Big(directorySize);
    if (bigDirectory) {
        // The order of zip64 record, locator and end record matters: FindDirectory looks for the
        // locator in the 20 bytes just before the end record.
        const uint64_t recordStart = directoryStart + directorySize;
        PutU32(directory, kZip64EndOfDirectory);
        PutU64(directory, 44); // the record's size after this field
        PutU16(directory, (3 << 8) | kVersionZip64);
        PutU16(directory, kVersionZip64);
        PutU32(directory, 0);
        PutU32(directory, 0);
        PutU64(directory, entries_.size());
        PutU64(directory, entries_.size());
        PutU64(directory, directorySize);
        PutU64(directory, directoryStart);
        PutU32(directory, kZip64Locator);
        PutU32(directory, 0);
        PutU64(directory, recordStart);
        PutU32(directory, 1);
    }
    PutU32(directory, kEndOfDirectory);
    PutU16(directory, 0);
    PutU16(directory, 0);
    PutU16(directory, static_cast<uint16_t>(entries_.size()));
    PutU16(directory, static_cast<uint16_t>(entries_.size()));
    PutU32(directory, Low32(directorySize, bigDirectory));
    PutU32(directory, Low32(directoryStart, bigDirectory));
    PutU16(directory, 0); // comment
    sink_(directory);
    offset_ += directory.size();
    entryEnd_ = offset_;
}

} // namespace tarnwick::sheet
