#pragma once
// An Office Open XML (.xlsx) file written through libxlsxwriter from the in-memory workbook.

#include "platform/sheet/WorkbookModel.h"

#include <string>

namespace tarnwick::sheet {

// Writes the file at `path` (a temporary name: the caller renames it into place); `target`
// names the file in messages. Doubles go through libxlsxwriter's 16-significant-digit form, so
// a double that needs 17 digits to round-trip comes back within one unit in the last place.
void WriteXlsxWorkbook(const WorkbookModel& book, const std::string& path,
                       const std::string& target);

} // namespace tarnwick::sheet
