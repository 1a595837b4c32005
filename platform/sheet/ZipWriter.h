#pragma once
// A zip archive written front to back: each entry's header, then its deflated bytes, then the
// central directory. Sizes and checksums are known before an entry starts, so no entry needs a
// data descriptor; entries or offsets past 4 GiB take the zip64 fields.

#include "platform/sheet/DeflatePieces.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::sheet {

class ZipWriter {
public:
    using Sink = std::function<void(std::span<const uint8_t> bytes)>;
    // `zip64From` is the size or offset from which zip64 fields are used (lower only in tests).
    explicit ZipWriter(Sink sink, uint64_t zip64From = 0xFFFFFFFFu);

    // A small entry, deflated here in one piece.
    void AddEntry(std::string_view name, std::string_view content);
    // An entry of `total` deflated bytes, which the caller passes to Write next, the end of the
    // deflate stream included.
    void BeginEntry(std::string_view name, const DeflatedTotal& total);
    void Write(std::span<const uint8_t> bytes);
    // The central directory; the archive is complete once it returns.
    void Finish();

private:
    struct Entry {
        std::string name;
        DeflatedTotal total;
        uint64_t offset = 0;
    };
    bool Big(uint64_t value) const { return value >= zip64From_; }

    Sink sink_;
    uint64_t zip64From_;
    uint64_t offset_ = 0;
    uint64_t entryEnd_ = 0;
    std::vector<Entry> entries_;
};

} // namespace tarnwick::sheet
