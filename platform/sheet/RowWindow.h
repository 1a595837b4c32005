#pragma once
// How far back a sheet past the .xls rows can still be changed. Up to row 65,536 every row is
// held, as an .xls file needs them all at once; past it the sheet keeps row 1 (which the writer
// formats last) and the rows just behind the furthest one reached, and writes the others out.

#include "platform/sheet/WorkbookModel.h"

#include <cstddef>
#include <cstdint>

namespace tarnwick::sheet {

inline constexpr int32_t kXlsRows = 65536;
inline constexpr int32_t kXlsColumns = 256;
// Rows behind the furthest one that stay changeable, and how many go out at a time.
inline constexpr int32_t kKeptRows = 1024;
inline constexpr int32_t kSpoolBatch = 4096;

// Called before a range of the row is handed out: refuses a row already written out, and
// writes out what has fallen behind.
void ReachRow(WorkbookModel& book, std::size_t sheet, int32_t row);

// Once a sheet is past the .xls rows the workbook can only be saved as .xlsx: every sheet but the
// last, finished, then writes out its held rows whole, so that a workbook of many long layers
// holds the rows of one. Before that, every sheet holds its rows, as an .xls file needs them.
void SpoolFinishedSheets(WorkbookModel& book);

} // namespace tarnwick::sheet
