#include "platform/sheet/SheetCells.h"

#include <cmath>
#include <limits>

namespace tarnwick::sheet {

const Cell* SheetCells::Find(int32_t row, int32_t column) const {
    if (row > LastRow()) {
        return nullptr;
    }
    const auto& cells = rows_[row - 1];
    if (column > static_cast<int32_t>(cells.size()) || cells[column - 1].kind == CellKind::Absent) {
        return nullptr;
    }
    return &cells[column - 1];
}

Cell& SheetCells::Touch(int32_t row, int32_t column) {
    if (row > LastRow()) {
        rows_.resize(row);
    }
    auto& cells = rows_[row - 1];
    if (column > static_cast<int32_t>(cells.size())) {
        cells.resize(column);
    }
    Cell& cell = cells[column - 1];
    if (cell.kind == CellKind::Absent) {
        cell.kind = CellKind::Blank;
        lastColumn_ = std::max(lastColumn_, column);
    }
    return cell;
}

void SheetCells::SetNumber(Cell& cell, double value) {
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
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
    return cell.kind == CellKind::Integer ? static_cast<int32_t>(cell.payload)
                                          : numbers_[cell.payload];
}

std::span<const Cell> SheetCells::Row(int32_t row) const {
    if (row > LastRow()) {
        return {};
    }
    return rows_[row - 1];
}

void SheetCells::SetColumnWidth(int32_t column, std::optional<double> width) {
    if (width) {
        widths_[column] = *width;
    } else {
        widths_.erase(column);
    }
}

} // namespace tarnwick::sheet
