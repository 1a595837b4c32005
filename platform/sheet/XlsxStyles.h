#pragma once
// The styles part of an .xlsx file: one cell format for each look of the workbook's style table,
// in the table's order, so that a cell names its look by its index in the table.

#include "platform/sheet/CellStyle.h"

#include <string>

namespace tarnwick::sheet {

std::string StylesXml(const StyleTable& styles);

} // namespace tarnwick::sheet
