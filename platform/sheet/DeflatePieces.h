#pragma once
// Text deflated in pieces of about a mebibyte, each on its own and so on as many threads as the
// workbook may use. Each piece ends on a byte boundary with an empty stored block and refers to
// nothing before it, so pieces written one after the other make one deflate stream, whatever the
// number of threads; the same text always gives the same bytes.

#include "platform/sheet/LittleEndian.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <string>
#include <string_view>

namespace tarnwick::sheet {

struct DeflatedPiece {
    Bytes data;
    uint32_t crc = 0;  // of the text
    uint64_t size = 0; // of the text
};

DeflatedPiece DeflatePiece(std::string_view text);

// What ends a stream of pieces: an empty final block.
inline constexpr uint8_t kDeflateEnd[2] = {0x03, 0x00};

// Checksum, sizes and count of pieces written one after another.
struct DeflatedTotal {
    uint32_t crc = 0;
    uint64_t size = 0;
    uint64_t compressedSize = 0;
    void Add(const DeflatedPiece& piece);
    void Add(const DeflatedTotal& next);
};

// The cores this machine offers, at most eight: more rarely pays for deflating one sheet.
unsigned DefaultDeflateThreads();

// Gathers text and hands each full piece, deflated, to the sink in the order of the text.
class PieceDeflater {
public:
    using Sink = std::function<void(DeflatedPiece&& piece)>;
    PieceDeflater(unsigned threads, Sink sink);
    PieceDeflater(const PieceDeflater&) = delete;
    PieceDeflater& operator=(const PieceDeflater&) = delete;
    // A piece still being deflated is waited for (std::async's futures wait as they go).
    ~PieceDeflater() = default;

    // The text gathered so far; append to it, then call Cut.
    std::string& Text() { return text_; }
    // Starts deflating the gathered text once it makes a full piece.
    void Cut() {
        if (text_.size() >= kPieceSize) {
            Deflate();
        }
    }
    // Deflates whatever is gathered and waits until the sink has had every piece.
    void Drain();

    static constexpr std::size_t kPieceSize = std::size_t{1} << 20;

private:
    void Deflate();
    void DeliverOldest();

    unsigned threads_;
    Sink sink_;
    std::string text_;
    std::deque<std::future<DeflatedPiece>> pending_;
};

} // namespace tarnwick::sheet
