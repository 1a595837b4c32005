#pragma once
// Everything a workbook holds between Add and SaveAs: its sheets' cells, the texts they share and
// the looks they use. Nothing reaches a file before SaveAs.

#include "platform/sheet/CellStyle.h"
#include "platform/sheet/SheetCells.h"
#include "platform/sheet/StringPool.h"

#include <string>
#include <vector>

namespace tarnwick::sheet {

struct WorksheetModel {
    std::string name;
    SheetCells cells;
};

struct WorkbookModel {
    StringPool strings;
    StyleTable styles;
    std::vector<WorksheetModel> sheets =
        std::vector<WorksheetModel>(1, WorksheetModel{"Sheet1", {}});
    std::string savedPath; // empty until the first successful SaveAs
};

} // namespace tarnwick::sheet
