#pragma once
// Rows of a worksheet part written out as they come: handed on by the sheet once they can no
// longer change, made into XML, measured for fitting and deflated in pieces on as many threads as
// the workbook may use, in order, into a temporary file that has no name (it goes with the
// process), copied into the workbook's file at each save.

#include "platform/sheet/CellStyle.h"
#include "platform/sheet/DeflatePieces.h"
#include "platform/sheet/SheetCells.h"
#include "platform/sheet/StringPool.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tarnwick::sheet {

// What the cells of rows dropped from a sheet index: the tables as they were when the rows were
// dropped, which nothing changes any more.
struct SpooledTables {
    std::vector<double> numbers;
    StringPool strings;
    StyleTable styles;
};

// Consecutive rows dropped from a sheet, with the tables they index, which the rows dropped at
// the same time share.
struct SpooledRows {
    int32_t firstRow = 2;
    std::vector<std::vector<Cell>> rows; // rows[i] is row firstRow + i
    std::shared_ptr<const SpooledTables> tables;
};

// The rows' XML deflated in pieces, each ending at a row, and the widest shown text of each
// column among them.
struct RenderedRows {
    std::vector<DeflatedPiece> pieces;
    std::map<int32_t, double> widest;
};
RenderedRows RenderRows(const SpooledRows& rows);

class RowSpool {
public:
    // Raises when the temporary folder takes no file.
    explicit RowSpool(unsigned threads);
    RowSpool(const RowSpool&) = delete;
    RowSpool& operator=(const RowSpool&) = delete;
    ~RowSpool();

    // The rows after those added before; made into pieces on another thread when there are
    // several, so the caller goes on meanwhile.
    void Add(SpooledRows rows);
    // Everything added so far in the file, and measured: what Total, CopyTo and Widest cover.
    void Drain();
    const DeflatedTotal& Total() const { return total_; }
    const std::map<int32_t, double>& Widest() const { return widest_; }
    // The compressed size of each piece in the file, in order.
    const std::vector<uint64_t>& PieceSizes() const { return pieceSizes_; }
    void CopyTo(const std::function<void(std::span<const uint8_t>)>& write);
    // Why the last call raised, in words that follow "Cannot save 'x': ".
    const std::string& Reason() const { return reason_; }

private:
    void Deliver(RenderedRows rendered);
    void DeliverOldest();
    void Append(const DeflatedPiece& piece);
    [[noreturn]] void Fail(const std::string& what, int error);

    unsigned threads_;
    std::string folder_;
    int descriptor_ = -1;
    DeflatedTotal total_;
    std::vector<uint64_t> pieceSizes_;
    std::map<int32_t, double> widest_;
    bool broken_ = false;
    int brokenBy_ = 0;
    std::string reason_;
    // Last: the rows still in flight are waited for before the file above is closed.
    std::deque<std::future<RenderedRows>> pending_;
};

} // namespace tarnwick::sheet
