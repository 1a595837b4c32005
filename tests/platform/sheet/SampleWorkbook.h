#pragma once
// A workbook filled the way the exporter fills one, with the values every format must carry:
// texts in several scripts, doubles that need all their digits, integers of each width, dates,
// empties, identifiers kept as text; and what an independent reader must find in the file.

#include "platform/excel/ExcelApplication.h"

#include <memory>
#include <string>

namespace tarnwick::sheet::testing {

// Header row, data rows, then the header looks and fitted columns, as the exporter sets them.
std::shared_ptr<excel::IWorkbook> FillSampleWorkbook(excel::IApplication& application);

// What read_xls.py / read_xlsx.py print in "values" mode: every double exact, 0.1 + 0.2 and
// 0.1f included, in both formats.
std::string ExpectedSampleValues();

// The sample as LibreOffice's tab-separated export shows it (General shows 10 digits or so).
std::string ExpectedSampleCsv();

// Runs the exporter's closing sequence on header columns 1 to `columns`.
void StyleHeaderAndFit(excel::IWorksheet& sheet, int32_t columns);

} // namespace tarnwick::sheet::testing
