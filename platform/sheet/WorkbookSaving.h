#pragma once
// SaveAs: the workbook checked against the chosen format's limits and written in full to a
// temporary file that replaces the target only when complete.

#include "platform/sheet/WorkbookModel.h"

#include <string>

namespace tarnwick::sheet {

// Raises tarnwick::Error (the spreadsheet's refusal) naming the path when the sheet does not fit
// the format, the folder is missing or unwritable, or a write fails; an existing file is then
// left as it was.
void SaveWorkbook(const WorkbookModel& book, const std::string& path);

} // namespace tarnwick::sheet
