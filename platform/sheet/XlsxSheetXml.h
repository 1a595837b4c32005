#pragma once
// A worksheet part of an .xlsx file as text: its head (dimension, fitted columns), a row at a
// time, and its tail. Texts are inline, so nothing about one row waits for the others; a cell's
// look is its index in the workbook's style table, which the styles part lists in that order.

#include "platform/sheet/WorkbookModel.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick::sheet {

// Everything before the first row. One sheet of a workbook is selected, the one it opens at.
std::string SheetXmlHead(const SheetCells& cells, bool selected = true);
// What cells index: their texts and their numbers, the workbook's or those handed on with rows
// written out elsewhere.
struct CellValues {
    const StringPool& strings;
    std::span<const double> numbers;
    double Number(const Cell& cell) const {
        return cell.kind == CellKind::Integer ? static_cast<int32_t>(cell.payload)
                                              : numbers[cell.payload];
    }
};

// The row's XML, nothing when no cell of it has a value or a look.
void AppendRowXml(std::string& out, const CellValues& values, int32_t row,
                  std::span<const Cell> rowCells);
inline void AppendRowXml(std::string& out, const WorkbookModel& book, const SheetCells& cells,
                         int32_t row, std::span<const Cell> rowCells) {
    AppendRowXml(out, CellValues{book.strings, cells.Numbers()}, row, rowCells);
}
inline constexpr std::string_view kSheetXmlTail =
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
    "header=\"0.3\" footer=\"0.3\"/></worksheet>";

// Text as element content or an attribute value: & < > " escaped; characters XML 1.0 cannot
// carry (C0 controls but TAB and LF; CR, which parsers turn into LF; U+FFFE and U+FFFF) as
// _xHHHH_, and the "_" of a literal "_xHHHH_" as _x005F_ so that readers do not decode it.
void AppendXlsxText(std::string& out, std::string_view text);

// The shortest text that reads back as the same double.
void AppendNumber(std::string& out, double value);

} // namespace tarnwick::sheet
