#pragma once
// An Office Open XML (.xlsx) file written from the workbook: the package's small parts, the
// styles, and each worksheet part as its head and row 1 (fitted widths and the header's look are
// known only now), the rows spooled while the sheet was filled, and the rows still held.

#include "platform/sheet/WorkbookModel.h"
#include "platform/sheet/XlsxCompleteness.h"

#include <cstdint>
#include <functional>
#include <span>

namespace tarnwick::sheet {

// Every byte of the file goes to `write`, in order; numbers are written in their shortest text
// that reads back as the same double. Where the worksheet parts' streams begin afresh goes to
// freshStarts when given.
void WriteXlsxWorkbook(const WorkbookModel& book,
                       const std::function<void(std::span<const uint8_t>)>& write,
                       FreshStarts* freshStarts = nullptr);

} // namespace tarnwick::sheet
