#pragma once
// The Workbook stream of a BIFF8 (.xls) file: the globals (fonts, formats, cell looks, the shared
// string table) and one substream per sheet, built from the in-memory workbook.

#include "platform/sheet/LittleEndian.h"
#include "platform/sheet/WorkbookModel.h"

namespace tarnwick::sheet {

// The caller has checked that every sheet fits in 65,536 rows and 256 columns.
Bytes Biff8WorkbookStream(const WorkbookModel& book);

} // namespace tarnwick::sheet
