#pragma once
// The cells of one worksheet, held compactly: eight bytes a cell, texts in the workbook's pool,
// doubles that are not small integers in a side table, the look as an index into the styles.
// Row 1 is always held; of the others, those before FirstHeldRow have been handed on (written
// out to the sheet's spool) and are no longer here.

#include <cstdint>
#include <deque>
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
    // Rows and columns from 1, within kMaxRows and kMaxColumns; null for a cell not held.
    const Cell* Find(int32_t row, int32_t column) const;
    // The cell, created blank with the default style when absent; the row must be held.
    Cell& Touch(int32_t row, int32_t column);
    // The same for a cell that must be absent: null, and nothing made, when it is not.
    Cell* TouchAbsent(int32_t row, int32_t column);

    void SetNumber(Cell& cell, double value);
    double Number(const Cell& cell) const;
    // What Number cells index.
    std::span<const double> Numbers() const { return numbers_; }

    // The last row and column holding a cell, 0 when there is none.
    int32_t LastRow() const { return lastRow_; }
    int32_t LastColumn() const { return lastColumn_; }
    // Row from 1; cell k of the span is column k + 1, Absent where nothing was written. Empty
    // for a row not held.
    std::span<const Cell> Row(int32_t row) const;

    bool IsHeld(int32_t row) const { return row == 1 || row >= firstHeld_; }
    int32_t FirstHeldRow() const { return firstHeld_; }
    // Forgets the held rows before `row` (not row 1), which the caller has written out.
    void DropRowsBefore(int32_t row);
    // The same, handing the rows from FirstHeldRow on to the caller.
    std::vector<std::vector<Cell>> TakeRowsBefore(int32_t row);
    // Every held cell, for the pool's compaction.
    template <typename F> void ForEachHeldCell(F&& f) {
        for (Cell& cell : first_) {
            f(cell);
        }
        for (auto& cells : rows_) {
            for (Cell& cell : cells) {
                f(cell);
            }
        }
    }
    // Drops the doubles of cells no longer held; gives back the table as it was, which the cells
    // dropped before still index.
    std::vector<double> CompactNumbers();

    // Width in characters set by fitting; none means the default width.
    void SetColumnWidth(int32_t column, std::optional<double> width);
    const std::map<int32_t, double>& ColumnWidths() const { return widths_; }

private:
    std::vector<Cell>* Held(int32_t row);

    std::vector<Cell> first_;
    std::deque<std::vector<Cell>> rows_; // rows_[i] is row firstHeld_ + i
    int32_t firstHeld_ = 2;
    std::vector<double> numbers_;
    std::map<int32_t, double> widths_;
    int32_t lastRow_ = 0;
    int32_t lastColumn_ = 0;
};

} // namespace tarnwick::sheet
