#pragma once
// Read-back of the last workbook a stand-in application created, for tests of code that drives
// the application: what each cell holds and how it looks, as the application would report it.

#include "platform/FieldValue.h"
#include "platform/excel/ExcelApplication.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick::sheet {

struct CellSnapshot {
    // Null when empty, double for every number, Date for a number in a date format, or text.
    FieldValue value;
    std::string numberFormat = "General";
    bool bold = false;
    int32_t fontColorIndex = excel::xlColorIndexAutomatic;
    int32_t borderLineStyle = -4142;    // none; the same on all four edges
    int16_t interiorColorIndex = -4142; // none
    bool operator==(const CellSnapshot&) const = default;
};

class SheetInspector {
public:
    // Raises when the application is not the stand-in or has created no workbook.
    explicit SheetInspector(const std::shared_ptr<excel::IApplication>& application);

    // Rows and columns from 1; a cell never written reads as empty with the default look.
    CellSnapshot Cell(int32_t row, int32_t column) const;
    // The last row and column holding a cell, 0 when none does.
    int32_t LastRow() const;
    int32_t LastColumn() const;
    // Width in characters; the default width when nothing set one.
    double ColumnWidth(int32_t column) const;
    // Empty until the workbook is saved.
    std::string SavedPath() const;
    bool ApplicationVisible() const;

private:
    struct Data;
    std::shared_ptr<const Data> data_;
};

} // namespace tarnwick::sheet
