#pragma once
// The cells of one worksheet, held compactly: eight bytes a cell, texts in the workbook's pool,
// doubles that are not small integers in a side table, the look as an index into the styles.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace tarnwick::sheet {

// The largest sheet any format holds; the .xls limits are checked when saving.
inline constexpr int32_t kMaxRows = 1048576;
inline constexpr int32_t kMaxColumns = 16384;

enum class CellKind : uint8_t {
    Absent,  // never written nor formatted
    Blank,   // formatted, no value
    Integer, // payload is the int32 value
    Number,  // payload indexes the sheet's doubles
    Text,    // payload indexes the workbook's string pool
};

struct Cell {
    uint32_t payload = 0;
    uint16_t style = 0;
    CellKind kind = CellKind::Absent;
};

class SheetCells {
public:
    // Rows and columns from 1, within kMaxRows and kMaxColumns.
    const Cell* Find(int32_t row, int32_t column) const;
    // The cell, created blank with the default style when absent.
    Cell& Touch(int32_t row, int32_t column);

    void SetNumber(Cell& cell, double value);
    double Number(const Cell& cell) const;

    // The last row and column holding a cell, 0 when there is none.
    int32_t LastRow() const { return static_cast<int32_t>(rows_.size()); }
    int32_t LastColumn() const { return lastColumn_; }
    // Row from 1; cell k of the span is column k + 1, Absent where nothing was written.
    std::span<const Cell> Row(int32_t row) const;

    // Width in characters set by fitting; none means the default width.
    void SetColumnWidth(int32_t column, std::optional<double> width);
    const std::map<int32_t, double>& ColumnWidths() const { return widths_; }

private:
    std::vector<std::vector<Cell>> rows_;
    std::vector<double> numbers_;
    std::map<int32_t, double> widths_;
    int32_t lastColumn_ = 0;
};

} // namespace tarnwick::sheet
