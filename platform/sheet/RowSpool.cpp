/*
 * Renders batches of sheet rows to XML, deflates them in pieces and keeps the pieces in a
 * temporary file until the sheet is written out. Add renders on the calling thread or starts a
 * task for it; either way Deliver runs on the caller's thread, in the order of the Add calls, so
 * the file and the widest widths need no lock. Batches must therefore be added in row order, and
 * Drain must run before CopyTo, which copies only what has been delivered.
 */
#include "platform/sheet/RowSpool.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/sheet/CellEditing.h"
#include "platform/sheet/XlsxSheetXml.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace tarnwick::sheet {

namespace {

constexpr const char* kSource = "Range";

std::string TemporaryFolder() {
    std::error_code error;
    const auto folder = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : folder.string();
}

// Returns a negative descriptor on failure with errno still set, which the constructor reports.
int OpenNameless(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // EISDIR is what a kernel that does not know O_TMPFILE answers. Other errors, such as a full
    // disk or a folder without write permission, go straight back to the caller.
    if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return descriptor;
    }
    // A file system without nameless files: a name removed at once does as well.
    std::string pattern = folder + "/.sheet-rows-XXXXXX";
    // The X's are replaced in place, so pattern then holds the name to unlink. The file itself
    // lives until its descriptor is closed.
    const int named = mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0) {
        unlink(pattern.c_str());
    }
    return named;
}

} // namespace

RenderedRows RenderRows(const SpooledRows& rows) {
    RenderedRows rendered;
    const SpooledTables& tables = *rows.tables;
    const CellValues values{tables.strings, tables.numbers};
    std::string text;
    text.reserve(PieceDeflater::kPieceSize + PieceDeflater::kPieceSize / 8);
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        const std::vector<Cell>& cells = rows.rows[i];
        // An empty row writes nothing but still counts: with firstRow 11, the row at index 3 is
        // row 14 whatever lies before it.
        if (cells.empty()) {
            continue;
        }
        AppendRowXml(text, values, rows.firstRow + static_cast<int32_t>(i), cells);
        // Pieces are cut only between rows, so one may run past a full piece; the extra eighth
        // reserved above leaves room for that.
        if (text.size() >= PieceDeflater::kPieceSize) {
            rendered.pieces.push_back(DeflatePiece(text));
            text.clear();
        }
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const Cell& cell = cells[c];
            if (cell.kind == CellKind::Absent || cell.kind == CellKind::Blank) {
                continue;
            }
            // Columns count from 1, and a new entry starts at 0. A column with only blank cells
            // gets no entry.
            double& widest = rendered.widest[static_cast<int32_t>(c + 1)];
            widest = std::max(widest, ShownCellWidth(tables.styles, values, cell));
        }
    }
    if (!text.empty()) {
        rendered.pieces.push_back(DeflatePiece(text));
    }
    return rendered;
}

RowSpool::RowSpool(unsigned threads)
    : threads_(std::max(threads, 1u)), folder_(TemporaryFolder()),
      descriptor_(OpenNameless(folder_)) {
    if (descriptor_ < 0) {
        Fail("made", errno);
    }
}

RowSpool::~RowSpool() {
    // The rows in flight read nothing of this spool; wait for them before the file goes.
    pending_.clear();
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

void RowSpool::Add(SpooledRows rows) {
    if (threads_ == 1) {
        Deliver(RenderRows(rows));
        return;
    }
    // One batch waiting per thread besides the caller's own work.
    while (pending_.size() >= threads_) {
        DeliverOldest();
    }
    // The rows are freed where they were made into pieces, not on the caller's thread.
    pending_.push_back(std::async(std::launch::async, [rows = std::move(rows)]() mutable {
        RenderedRows rendered = RenderRows(rows);
        rows = SpooledRows();
        return rendered;
    }));
}

void RowSpool::DeliverOldest() {
    // Waits for the oldest batch even when later ones are ready, which keeps the pieces in row
    // order.
    RenderedRows rendered = pending_.front().get();
    pending_.pop_front();
    Deliver(std::move(rendered));
}

void RowSpool::Deliver(RenderedRows rendered) {
    for (const auto& piece : rendered.pieces) {
        Append(piece);
    }
    for (const auto& [column, width] : rendered.widest) {
        double& widest = widest_[column];
        widest = std::max(widest, width);
    }
}

void RowSpool::Drain() {
    while (!pending_.empty()) {
        DeliverOldest();
    }
}

// Must not return: Append and CopyTo have no way out of their own after calling it.
void RowSpool::Fail(const std::string& what, int error) {
    reason_ = "the rows kept in the temporary folder '" + folder_ + "' could not be " + what +
              " (" + std::strerror(error) + ")";
    Raise(errors::kSpreadsheetError, kSource, "Cannot keep the sheet's rows: " + reason_ + ".");
}

void RowSpool::Append(const DeflatedPiece& piece) {
    // After one failed write, each later call reports that first error again.
    if (broken_) {
        Fail("written", brokenBy_);
    }
    const uint8_t* at = piece.data.data();
    std::size_t left = piece.data.size();
    // A single write may take only part of the piece, so this goes on from where it stopped.
    while (left > 0) {
        const ssize_t written = write(descriptor_, at, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Part of the piece may be in the file: nothing after it can be trusted.
            broken_ = true;
            brokenBy_ = errno;
            Fail("written", brokenBy_);
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    // Counted only once the whole piece is in the file, because CopyTo reads exactly
    // compressedSize bytes.
    total_.Add(piece);
    pieceSizes_.push_back(piece.data.size());
}

// Hands on the pieces alone; the final block that ends a deflate stream is not added here. The
// span points into a buffer that is reused, so it holds only during the call.
void RowSpool::CopyTo(const std::function<void(std::span<const uint8_t>)>& write) {
    if (broken_) {
        Fail("written", brokenBy_);
    }
    std::vector<uint8_t> buffer(std::size_t{1} << 20);
    uint64_t offset = 0;
    while (offset < total_.compressedSize) {
        const auto wanted = static_cast<std::size_t>(
            std::min<uint64_t>(buffer.size(), total_.compressedSize - offset));
        // Reading at an explicit offset leaves the file position where Append needs it.
        const ssize_t got = pread(descriptor_, buffer.data(), wanted, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes before the expected end means the file is shorter than what was written;
        // errno says nothing then, so EIO stands in.
        if (got <= 0) {
            Fail("read back", got < 0 ? errno : EIO);
        }
        write(std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
        offset += static_cast<uint64_t>(got);
    }
}

} // namespace tarnwick::sheet
