#pragma once
// The spreadsheet automation model the workbook writer drives: an application, its workbooks,
// worksheets and one-cell ranges. Every call that the application refuses raises an error.

#include "platform/FieldValue.h"
#include "platform/Unknown.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick::excel {

inline constexpr int32_t xlContinuous = 1;
inline constexpr int32_t xlColorIndexAutomatic = -4105;
inline constexpr int32_t xlNoChange = 1;
// SaveAs over a file of the same name: asked of the user (and without one to ask, refused), or
// agreed already.
inline constexpr int32_t xlUserResolution = 1;
inline constexpr int32_t xlLocalSessionChanges = 2;
inline constexpr int32_t kLocaleEnglishUS = 1033;

class IApplication;

class IFont : public virtual IUnknown {
public:
    virtual void SetBold(bool bold) = 0;
    virtual void SetColorIndex(int32_t index) = 0;
};

class IBorders : public virtual IUnknown {
public:
    virtual void SetLineStyle(int32_t style) = 0;
};

class IInterior : public virtual IUnknown {
public:
    virtual void SetColorIndex(int16_t index) = 0;
};

// A range: one cell, one row or one column.
class IRange : public virtual IUnknown {
public:
    // Text, a double, or a stored field value of any type.
    virtual void SetValue(const FieldValue& value) = 0;
    virtual void SetNumberFormat(const std::string& format) = 0;
    virtual std::shared_ptr<IFont> Font() = 0;
    virtual std::shared_ptr<IBorders> Borders() = 0;
    virtual std::shared_ptr<IInterior> Interior() = 0;
    // On a row range: the cell of that column (from 1).
    virtual std::shared_ptr<IRange> Cells(int32_t column) = 0;
    // On a column range: fits the width to everything written in the column.
    virtual void AutoFit() = 0;
};

// Cells given their text formats and values away from the worksheet, on any thread, as a writer
// would give them through Cells one by one, then placed on the worksheet in one call. Rows count
// from 0 within the block, in the order they are written; a cell takes at most one text format,
// given before its value, and at most one value.
class IRowBlock {
public:
    virtual ~IRowBlock() = default;
    virtual void SetTextFormat(int32_t row, int32_t column) = 0;
    virtual void SetValue(int32_t row, int32_t column, const FieldValue& value) = 0;
    virtual void Clear() = 0;
};

class IWorksheet : public virtual IUnknown {
public:
    virtual std::shared_ptr<IApplication> Application() = 0;
    // The name on the worksheet's tab; a name the application refuses raises.
    virtual std::string Name() = 0;
    virtual void SetName(const std::string& name) = 0;
    // Rows and columns from 1.
    virtual std::shared_ptr<IRange> Cells(int32_t row, int32_t column) = 0;
    virtual std::shared_ptr<IRange> Rows(int32_t row) = 0;
    virtual std::shared_ptr<IRange> Columns(int32_t column) = 0;
    // A block for PlaceRows, made on any thread; null when the worksheet takes cells through
    // Cells only.
    virtual std::unique_ptr<IRowBlock> NewRowBlock() { return nullptr; }
    // The block's rows before `rows` as the rows from firstRow on: what Cells would do given each
    // cell's format and value in the block's order, refusals included. Only with a block that
    // NewRowBlock made.
    virtual void PlaceRows(int32_t /*firstRow*/, const IRowBlock& /*block*/, int32_t /*rows*/) {}
};

class IWorkbook : public virtual IUnknown {
public:
    virtual std::shared_ptr<IWorksheet> Worksheets(int16_t index) = 0;
    virtual int16_t WorksheetCount() = 0;
    // A new worksheet after the last, under the first free default name.
    virtual std::shared_ptr<IWorksheet> AddWorksheet() = 0;
    // Writes the workbook to the file; the format follows the file's extension. A file already
    // there is replaced only with xlLocalSessionChanges.
    virtual void SaveAs(const std::string& fileName, int32_t accessMode, int32_t conflictResolution,
                        int32_t locale) = 0;
    // The rows a worksheet holds in the format SaveAs chooses for the file name, so that a writer
    // that knows it needs more can stop there rather than fill rows the save would refuse.
    virtual int32_t RowsHeld(const std::string& fileName) = 0;
    // Raises the error SaveAs raises for a worksheet of that many rows (at least that many, when
    // the writer cannot know them all) that the format does not hold.
    virtual void CheckRowsFit(const std::string& fileName, int64_t rows, bool atLeast) = 0;
    // The same for a worksheet that many columns wide, so that a writer that knows its columns
    // from the start fails before its first row.
    virtual void CheckColumnsFit(const std::string& fileName, int64_t columns) = 0;
};

class IWorkbooks : public virtual IUnknown {
public:
    virtual std::shared_ptr<IWorkbook> Add(int32_t locale) = 0;
};

class IApplication : public virtual IUnknown {
public:
    virtual std::shared_ptr<IWorkbooks> Workbooks() = 0;
    virtual void SetVisible(bool visible, int32_t locale) = 0;
    virtual bool Visible() = 0;
};

} // namespace tarnwick::excel
