#pragma once
// A worksheet's rows made away from it: each value given the form the workbook keeps (texts
// repaired and measured, dates made serials, numbers told from texts) on the thread that fills
// the block, so that placing the rows on the sheet only files the cells.

#include "platform/excel/ExcelApplication.h"
#include "platform/sheet/CellEditing.h"
#include "platform/sheet/WorkbookModel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::sheet {

class RowBlock final : public excel::IRowBlock {
public:
    void SetTextFormat(int32_t row, int32_t column) override;
    void SetValue(int32_t row, int32_t column, const FieldValue& value) override;
    void Clear() override;

    // The rows before `rows` as the sheet's rows from firstRow on.
    void PlaceInto(WorkbookModel& book, std::size_t sheet, int32_t firstRow, int32_t rows) const;

private:
    enum class Kind : uint8_t {
        Format,    // a text format and no value
        Empty,     // a value that empties the cell
        Number,    // number
        Text,      // text at offset, length in the block's texts
        DateSerial // number, with the date format dateFormat
    };
    struct Entry {
        int32_t row;
        int32_t column;
        double number = 0;
        uint32_t offset = 0;
        uint32_t length = 0;
        Kind kind = Kind::Format;
        bool textFormat = false;
        // Cells that only the application's own steps place: dates kept as texts, texts too
        // long for a cell, integers beyond a double's; offset indexes the values as given.
        bool asGiven = false;
        uint8_t dateFormat = 0;
    };

    Entry& Add(int32_t row, int32_t column);
    void SetText(Entry& entry, std::string_view text);
    void PlaceAsGiven(WorkbookModel& book, const Entry& entry, const CellAddress& at) const;

    std::vector<Entry> entries_;
    std::string texts_;
    std::vector<FieldValue> given_;
};

} // namespace tarnwick::sheet
