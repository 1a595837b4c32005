#pragma once
// What the application does to a cell when a range is given a value, a number format, a look or
// a fitted width, including its refusals and its conversions of typed values.

#include "platform/FieldValue.h"
#include "platform/sheet/WorkbookModel.h"
#include "platform/sheet/XlsxSheetXml.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarnwick::sheet {

inline constexpr std::size_t kMaxTextLength = 32767; // UTF-16 code units

struct CellAddress {
    std::size_t sheet = 0;
    int32_t row = 1;    // from 1
    int32_t column = 1; // from 1
};

// Refuses a row or column outside the largest sheet.
void CheckAddress(int32_t row, int32_t column);

// Null, NaN, the infinities and "" empty the cell; 64-bit integers become doubles (exact to
// 2^53), except that one beyond 2^53 in a cell formatted as text becomes its decimal text; dates
// become serials with a date format; a text stays a text in any format, even one of digits.
void SetCellValue(WorkbookModel& book, const CellAddress& at, const FieldValue& value);
void SetCellNumberFormat(WorkbookModel& book, const CellAddress& at, std::string_view code);
void ChangeCellStyle(WorkbookModel& book, const CellAddress& at,
                     const std::function<void(CellStyle&)>& change);
// Sets the column's width to what its widest shown text needs, or the default when it is empty.
void AutoFitColumn(WorkbookModel& book, std::size_t sheet, int32_t column);

// The width the text the cell shows in its number format needs in the cell's font; a number's
// text is not kept.
double ShownCellWidth(const WorkbookModel& book, const SheetCells& cells, const Cell& cell);
double ShownCellWidth(const StyleTable& styles, const CellValues& values, const Cell& cell);

} // namespace tarnwick::sheet
