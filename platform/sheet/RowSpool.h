#pragma once
// Rows of a worksheet part written out as they come: their XML deflated in pieces into a
// temporary file that has no name (it goes with the process), copied into the workbook's file
// at each save.

#include "platform/sheet/DeflatePieces.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace tarnwick::sheet {

class RowSpool {
public:
    // Raises when the temporary folder takes no file.
    explicit RowSpool(unsigned threads);
    RowSpool(const RowSpool&) = delete;
    RowSpool& operator=(const RowSpool&) = delete;
    ~RowSpool();

    // Append rows' XML to the text, then call Cut.
    std::string& Text() { return deflater_.Text(); }
    void Cut() { deflater_.Cut(); }
    // Everything appended so far, deflated and in the file: what Total and CopyTo cover.
    void Drain() { deflater_.Drain(); }
    const DeflatedTotal& Total() const { return total_; }
    void CopyTo(const std::function<void(std::span<const uint8_t>)>& write);
    // Why the last call raised, in words that follow "Cannot save 'x': ".
    const std::string& Reason() const { return reason_; }

private:
    void Append(const DeflatedPiece& piece);
    [[noreturn]] void Fail(const std::string& what, int error);

    std::string folder_;
    int descriptor_ = -1;
    DeflatedTotal total_;
    bool broken_ = false;
    int brokenBy_ = 0;
    std::string reason_;
    PieceDeflater deflater_; // last: its pieces still in flight go to the file above
};

} // namespace tarnwick::sheet
