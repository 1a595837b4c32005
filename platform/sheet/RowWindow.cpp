#include "platform/sheet/RowWindow.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/sheet/GroupedNumber.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace tarnwick::sheet {

namespace {

// The pool keeps only the texts of cells still held, in every sheet; the pool as it was goes
// with the rows written out.
StringPool CompactStrings(WorkbookModel& book) {
    StringPool kept;
    for (auto& sheet : book.sheets) {
        sheet.cells.ForEachHeldCell([&](Cell& cell) {
            if (cell.kind == CellKind::Text) {
                cell.payload = kept.Intern(book.strings.At(cell.payload));
            }
        });
    }
    std::swap(book.strings, kept);
    return kept;
}

void SpoolRowsBefore(WorkbookModel& book, WorksheetModel& sheet, int32_t keepFrom) {
    SheetCells& cells = sheet.cells;
    if (!sheet.spool) {
        sheet.spool = std::make_shared<RowSpool>(book.deflateThreads);
    }
    const int32_t firstRow = std::max(2, cells.FirstHeldRow());
    const int32_t last = std::min(keepFrom - 1, cells.LastRow());
    std::vector<std::vector<Cell>> taken = cells.TakeRowsBefore(std::max(firstRow, last + 1));
    cells.DropRowsBefore(keepFrom);
    auto tables = std::make_shared<SpooledTables>();
    tables->numbers = cells.CompactNumbers();
    tables->strings = CompactStrings(book);
    tables->styles = book.styles;
    // In batches of the usual size, even the first, which takes every row held until then: one
    // batch of tens of thousands of rows would hold up those behind it.
    for (std::size_t from = 0; from < taken.size(); from += kSpoolBatch) {
        const std::size_t to = std::min(taken.size(), from + kSpoolBatch);
        SpooledRows rows;
        rows.firstRow = firstRow + static_cast<int32_t>(from);
        rows.rows.assign(std::make_move_iterator(taken.begin() + static_cast<std::ptrdiff_t>(from)),
                         std::make_move_iterator(taken.begin() + static_cast<std::ptrdiff_t>(to)));
        rows.tables = tables;
        sheet.spool->Add(std::move(rows));
    }
}

} // namespace

void ReachRow(WorkbookModel& book, std::size_t sheetIndex, int32_t row) {
    WorksheetModel& sheet = book.sheets[sheetIndex];
    if (!sheet.cells.IsHeld(row)) {
        Raise(errors::kSpreadsheetError, "Range",
              "Cannot reach row " + GroupedNumber(row) + ": rows 2 to " +
                  GroupedNumber(sheet.cells.FirstHeldRow() - 1) +
                  " are written out already; past row " + GroupedNumber(kXlsRows) +
                  " a sheet keeps only the " + GroupedNumber(kKeptRows) +
                  " rows behind the furthest one reached.");
    }
    if (row <= kXlsRows) {
        return;
    }
    sheet.furthestRow = std::max(sheet.furthestRow, row);
    // On a sheet with nothing written out, row 65,537 gives 64,514: rows 2 to 64,513 go out, and
    // the next batch falls due at row 73,729.
    const int32_t keepFrom = sheet.furthestRow - kKeptRows + 1;
    if (keepFrom - sheet.cells.FirstHeldRow() >= kSpoolBatch) {
        // Read before the call below, which creates the spool.
        const bool first = !sheet.spool;
        SpoolRowsBefore(book, sheet, keepFrom);
        // Only a later sheet's writing finishes the earlier ones.
        if (first && sheetIndex + 1 == book.sheets.size()) {
            SpoolFinishedSheets(book);
        }
    }
}

void SpoolFinishedSheets(WorkbookModel& book) {
    const bool xlsxOnly = std::any_of(book.sheets.begin(), book.sheets.end(),
                                      [](const WorksheetModel& sheet) { return sheet.spool; });
    if (!xlsxOnly) {
        return;
    }
    for (std::size_t i = 0; i + 1 < book.sheets.size(); ++i) {
        WorksheetModel& sheet = book.sheets[i];
        // False for an empty sheet or one with row 1 alone, as the first held row is then at least
        // 2.
        if (sheet.cells.FirstHeldRow() <= sheet.cells.LastRow()) {
            SpoolRowsBefore(book, sheet, sheet.cells.LastRow() + 1);
        }
    }
}

} // namespace tarnwick::sheet
