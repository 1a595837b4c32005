/*
 * Stores a sheet's cells as one vector per row, row 1 apart from the rest, which sit in a deque
 * starting at firstHeld_. Reads go through Row and never make anything; Touch goes through Held
 * and grows the sheet to reach the cell. Rows leave from the front by DropRowsBefore or
 * TakeRowsBefore, and CompactNumbers then rebuilds the table of doubles for the cells that remain.
 */
#include "platform/sheet/SheetCells.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace tarnwick::sheet {

std::span<const Cell> SheetCells::Row(int32_t row) const {
    if (row == 1) {
        return first_;
    }
    if (row < firstHeld_ || row - firstHeld_ >= static_cast<int32_t>(rows_.size())) {
        return {};
    }
    return rows_[static_cast<std::size_t>(row - firstHeld_)];
}

std::vector<Cell>* SheetCells::Held(int32_t row) {
    if (row == 1) {
        return &first_;
    }
    if (row < firstHeld_) {
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(row - firstHeld_);
    if (index >= rows_.size()) {
        // Rows skipped on the way become empty vectors: with firstHeld_ 2 and nothing held, row 5
        // has index 3 and makes rows 2 to 5.
        rows_.resize(index + 1);
    }
    return &rows_[index];
}

const Cell* SheetCells::Find(int32_t row, int32_t column) const {
    const auto cells = Row(row);
    if (column > static_cast<int32_t>(cells.size()) || cells[column - 1].kind == CellKind::Absent) {
        return nullptr;
    }
    return &cells[column - 1];
}

Cell& SheetCells::Touch(int32_t row, int32_t column) {
    std::vector<Cell>* cells = Held(row);
    if (cells == nullptr) {
        throw std::logic_error("a cell of a row already written out was touched");
    }
    if (column > static_cast<int32_t>(cells->size())) {
        // A new row is most often as wide as those before it: made so at once, not grown.
        if (cells->empty()) {
            cells->reserve(static_cast<std::size_t>(std::max(column, lastColumn_)));
        }
        // Can move the row's cells, so a reference from an earlier Touch in this row may no longer
        // hold. Columns skipped over stay Absent.
        cells->resize(column);
    }
    Cell& cell = (*cells)[column - 1];
    // Only an Absent cell is changed, so touching a cell with a value keeps it. The last row and
    // column grow here and do not shrink when rows are dropped.
    if (cell.kind == CellKind::Absent) {
        cell.kind = CellKind::Blank;
        lastColumn_ = std::max(lastColumn_, column);
        lastRow_ = std::max(lastRow_, row);
    }
    return cell;
}

Cell* SheetCells::TouchAbsent(int32_t row, int32_t column) {
    const auto cells = Row(row);
    if (column <= static_cast<int32_t>(cells.size()) &&
        cells[column - 1].kind != CellKind::Absent) {
        return nullptr;
    }
    return &Touch(row, column);
}

void SheetCells::DropRowsBefore(int32_t row) {
    // The inner max stops a row before firstHeld_ from turning into a huge unsigned count; the
    // outer min covers a row past the end.
    const auto count = std::min<std::size_t>(rows_.size(), std::max(0, row - firstHeld_));
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(count));
    firstHeld_ = std::max(firstHeld_, row);
}

std::vector<std::vector<Cell>> SheetCells::TakeRowsBefore(int32_t row) {
    const auto count = std::min<std::size_t>(rows_.size(), std::max(0, row - firstHeld_));
    std::vector<std::vector<Cell>> taken(std::make_move_iterator(rows_.begin()),
                                         std::make_move_iterator(rows_.begin() + count));
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(count));
    // Moves up to `row` even when fewer rows were there, so the rows between count as handed on
    // and can't be touched.
    firstHeld_ = std::max(firstHeld_, row);
    return taken;
}

// Call it after the rows are taken: their cells keep their old payloads, which fit only the table
// returned, while held cells are renumbered for the new one. Slots no held cell uses any more
// disappear.
std::vector<double> SheetCells::CompactNumbers() {
    std::vector<double> kept;
    ForEachHeldCell([&](Cell& cell) {
        if (cell.kind == CellKind::Number) {
            kept.push_back(numbers_[cell.payload]);
            cell.payload = static_cast<uint32_t>(kept.size() - 1);
        }
    });
    std::swap(numbers_, kept);
    return kept;
}

void SheetCells::SetNumber(Cell& cell, double value) {
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    // The range is tested before the cast, which would be undefined outside it; NaN fails the
    // comparisons too. Negative zero goes to the table because an int32 would lose its sign. So
    // 3.0 becomes an Integer, 2,147,483,648.0 a Number.
    const bool integral = value >= kLow && value <= kHigh && std::trunc(value) == value &&
                          !(value == 0 && std::signbit(value));
    if (integral) {
        cell.kind = CellKind::Integer;
        cell.payload = static_cast<uint32_t>(static_cast<int32_t>(value));
        return;
    }
    if (cell.kind == CellKind::Number) {
        numbers_[cell.payload] = value; // reuse the slot of the value it replaces
        return;
    }
    cell.kind = CellKind::Number;
    cell.payload = static_cast<uint32_t>(numbers_.size());
    numbers_.push_back(value);
}

double SheetCells::Number(const Cell& cell) const {
    // The cast back to int32_t restores the sign: -1 is stored as 4,294,967,295. Only Integer and
    // Number cells may be passed.
    return cell.kind == CellKind::Integer ? static_cast<int32_t>(cell.payload)
                                          : numbers_[cell.payload];
}

void SheetCells::SetColumnWidth(int32_t column, std::optional<double> width) {
    if (width) {
        widths_[column] = *width;
    } else {
        widths_.erase(column);
    }
}

} // namespace tarnwick::sheet
