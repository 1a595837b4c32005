#pragma once
// Everything a workbook holds between Add and SaveAs: its sheets' cells, the texts they share and
// the looks they use. Nothing reaches the workbook's file before SaveAs; a sheet that grows past
// the rows an .xls file holds writes its earlier rows out to a spool of its own as it goes.

#include "platform/sheet/CellStyle.h"
#include "platform/sheet/RowSpool.h"
#include "platform/sheet/SaveFormat.h"
#include "platform/sheet/SheetCells.h"
#include "platform/sheet/StringPool.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::sheet {

struct WorksheetModel {
    std::string name;
    SheetCells cells;
    // The rows before cells.FirstHeldRow() but row 1, as XML; null while every row is held.
    std::shared_ptr<RowSpool> spool;
    // The furthest row any range reached once rows were spooled.
    int32_t furthestRow = 0;
};

struct WorkbookModel {
    StringPool strings;
    StyleTable styles;
    std::vector<WorksheetModel> sheets = OneSheet();
    std::string savedPath; // empty until the first successful SaveAs
    unsigned deflateThreads = 1;
    // The format its saves take whatever the name; none: as the name's extension says.
    std::optional<SaveFormat> format;

    static std::vector<WorksheetModel> OneSheet() {
        std::vector<WorksheetModel> sheets(1);
        sheets.front().name = "Sheet1";
        return sheets;
    }
};

} // namespace tarnwick::sheet
