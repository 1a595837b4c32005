#pragma once
// SaveAs: the workbook checked against the chosen format's limits and written in full to a
// temporary file that replaces the target only when complete.

#include "platform/sheet/SaveFormat.h"
#include "platform/sheet/WorkbookModel.h"

#include <cstdint>
#include <string>

namespace tarnwick::sheet {

// Raises tarnwick::Error (the spreadsheet's refusal) naming the path when the sheet does not fit
// the format, the folder is missing or unwritable, a write fails, or a file is there and
// replaceExisting does not allow replacing it; an existing file is then left as it was.
void SaveWorkbook(const WorkbookModel& book, const std::string& path, bool replaceExisting);

// The format a save of the book to the path takes: the book's own, else the path's.
SaveFormat FormatOfSave(const WorkbookModel& book, const std::string& path);

// The rows one worksheet holds in the format a save to the path takes.
int32_t RowsHeldFor(const WorkbookModel& book, const std::string& path);

// Raises the save's refusal naming the path when `rows` rows (at least that many, when atLeast)
// are more than the format a save to the path takes holds.
void CheckRowsFit(const WorkbookModel& book, const std::string& path, int64_t rows, bool atLeast);

// The same for a worksheet `columns` wide.
void CheckColumnsFit(const WorkbookModel& book, const std::string& path, int64_t columns);

} // namespace tarnwick::sheet
