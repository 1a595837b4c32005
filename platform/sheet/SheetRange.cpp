// The range, font, borders and interior objects: views onto one cell, one row or one column.

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/sheet/AutomationObjects.h"
#include "platform/sheet/CellEditing.h"
#include "platform/sheet/GroupedNumber.h"
#include "platform/sheet/Palette.h"
#include "platform/sheet/RowWindow.h"

namespace tarnwick::sheet {

namespace {

// Rows and columns count from 1, and a 0 in one of them means a whole row or column: row 3 with
// column 0 is all of row 3, so it is not a cell.
bool IsCell(const RangeTarget& t) {
    return t.row > 0 && t.column > 0;
}

std::string Describe(const RangeTarget& t) {
    if (IsCell(t)) {
        return "cell (row " + GroupedNumber(t.row) + ", column " + GroupedNumber(t.column) + ")";
    }
    return t.row > 0 ? "row " + GroupedNumber(t.row) : "column " + GroupedNumber(t.column);
}

// Whole rows and columns are used only for fitting here; giving them values or looks is an
// action this stand-in does not take, rather than one it would take halfway.
CellAddress CellOf(const RangeTarget& t, const char* action) {
    if (!IsCell(t)) {
        Raise(errors::kNotBuiltYet, "Range",
              std::string("Cannot ") + action + " of " + Describe(t) +
                  ": only single cells take it here.");
    }
    return CellAddress{t.sheet, t.row, t.column};
}

// Borders accepts just these numbers; a style missing from the list makes SetLineStyle raise.
bool IsLineStyle(int32_t style) {
    switch (style) {
    case excel::xlContinuous:
    case -4115: // dash
    case -4118: // dot
    case -4119: // double
    case 4:     // dash dot
    case 5:     // dash dot dot
    case 13:    // slanted dash dot
    case kLineStyleNone:
        return true;
    default:
        return false;
    }
}

// The address is a copy, so a font already handed out stays on its cell when ReuseRange moves the
// range it came from. The shared pointer keeps the workbook alive while the font is held.
class Font : public excel::IFont {
public:
    explicit Font(CellAddress at, std::shared_ptr<WorkbookModel> book)
        : at_(at), book_(std::move(book)) {}
    void SetBold(bool bold) override {
        ChangeCellStyle(*book_, at_, [&](CellStyle& s) { s.bold = bold; });
    }
    void SetColorIndex(int32_t index) override {
        // The test runs on all 32 bits, before the number is narrowed to 16 for storage: 65537
        // would otherwise wrap to 1 and pass as a valid index. Automatic lies outside the
        // palette's range, so it is let through by name.
        if (index != excel::xlColorIndexAutomatic && (index < 1 || index > kPaletteSize)) {
            Raise(errors::kSpreadsheetError, "Font",
                  "Unable to set the colour of the font of " +
                      Describe({book_, at_.sheet, at_.row, at_.column}) + ": " +
                      std::to_string(index) + " is not a colour index (1 to 56, or automatic).");
        }
        ChangeCellStyle(*book_, at_,
                        [&](CellStyle& s) { s.fontColor = static_cast<int16_t>(index); });
    }

private:
    CellAddress at_;
    std::shared_ptr<WorkbookModel> book_;
};

class Borders : public excel::IBorders {
public:
    explicit Borders(CellAddress at, std::shared_ptr<WorkbookModel> book)
        : at_(at), book_(std::move(book)) {}
    void SetLineStyle(int32_t style) override {
        // Refused before the narrowing to 16 bits could turn a wrong number into a listed one:
        // 65540 would become 4.
        if (!IsLineStyle(style)) {
            Raise(errors::kSpreadsheetError, "Borders",
                  "Unable to set the borders of " +
                      Describe({book_, at_.sheet, at_.row, at_.column}) + ": " +
                      std::to_string(style) + " is not a line style.");
        }
        ChangeCellStyle(*book_, at_,
                        [&](CellStyle& s) { s.borderLineStyle = static_cast<int16_t>(style); });
    }

private:
    CellAddress at_;
    std::shared_ptr<WorkbookModel> book_;
};

class Interior : public excel::IInterior {
public:
    explicit Interior(CellAddress at, std::shared_ptr<WorkbookModel> book)
        : at_(at), book_(std::move(book)) {}
    void SetColorIndex(int16_t index) override {
        // Both special values are accepted but stored as one, so a cell set to automatic cannot be
        // told from one set to none.
        const bool none = index == kColorIndexNone || index == kColorIndexAutomatic;
        if (!none && (index < 1 || index > kPaletteSize)) {
            Raise(errors::kSpreadsheetError, "Interior",
                  "Unable to set the interior colour of " +
                      Describe({book_, at_.sheet, at_.row, at_.column}) + ": " +
                      std::to_string(index) + " is not a colour index (1 to 56, or none).");
        }
        // An automatic interior is no fill at all.
        ChangeCellStyle(*book_, at_,
                        [&](CellStyle& s) { s.interiorColor = none ? kColorIndexNone : index; });
    }

private:
    CellAddress at_;
    std::shared_ptr<WorkbookModel> book_;
};

class Range : public excel::IRange {
public:
    explicit Range(RangeTarget target) : t_(std::move(target)) {}

    void SetValue(const FieldValue& value) override {
        SetCellValue(*t_.book, CellOf(t_, "set the value"), value);
    }
    void SetNumberFormat(const std::string& format) override {
        SetCellNumberFormat(*t_.book, CellOf(t_, "set the number format"), format);
    }
    std::shared_ptr<excel::IFont> Font() override {
        // The qualified name is needed because inside this class Font means the method.
        return std::make_shared<sheet::Font>(CellOf(t_, "reach the font"), t_.book);
    }
    std::shared_ptr<excel::IBorders> Borders() override {
        return std::make_shared<sheet::Borders>(CellOf(t_, "reach the borders"), t_.book);
    }
    std::shared_ptr<excel::IInterior> Interior() override {
        return std::make_shared<sheet::Interior>(CellOf(t_, "reach the interior"), t_.book);
    }
    // The index counts from 1. On row 3, index 5 is row 3, column 5; on column 3 it is row 5,
    // column 3; on a cell in row 4 it is row 8 of the same column, since index 1 is the cell
    // itself.
    std::shared_ptr<excel::IRange> Cells(int32_t index) override {
        // A row counts along its columns, a column down its rows, and a cell down from itself.
        const int64_t row = t_.row == 0 ? index : IsCell(t_) ? int64_t{t_.row} + index - 1 : t_.row;
        const int32_t column = t_.column == 0 ? index : t_.column;
        // The sum is taken in 64 bits because a cell's row plus a large index can pass the 32-bit
        // limit. Clamping to 0 and kMaxRows + 1 makes it fit again, while a row out of range stays
        // out of range.
        const auto r = static_cast<int32_t>(std::clamp<int64_t>(row, 0, kMaxRows + 1));
        CheckAddress(r, column);
        ReachRow(*t_.book, t_.sheet, r);
        return MakeRange({t_.book, t_.sheet, r, column});
    }
    void AutoFit() override {
        if (t_.row == 0) {
            AutoFitColumn(*t_.book, t_.sheet, t_.column);
        } else if (IsCell(t_)) {
            Raise(errors::kSpreadsheetError, "Range",
                  "AutoFit method of Range class failed: " + Describe(t_) +
                      " is not a whole row or column.");
        }
        // Rows keep the default height, which fits one line of the default font.
    }

    // Leaves the book as it was, so a range moves only within its own workbook.
    void Retarget(std::size_t sheet, int32_t row, int32_t column) {
        t_.sheet = sheet;
        t_.row = row;
        t_.column = column;
    }

private:
    RangeTarget t_;
};

} // namespace

std::shared_ptr<excel::IRange> MakeRange(RangeTarget target) {
    return std::make_shared<Range>(std::move(target));
}

// Saves an allocation when nothing but spare holds the range. The returned copy raises the count
// to 2, so while a caller keeps it the next call makes a new range and puts that in spare.
std::shared_ptr<excel::IRange> ReuseRange(std::shared_ptr<excel::IRange>& spare,
                                          const std::shared_ptr<WorkbookModel>& book,
                                          std::size_t sheet, int32_t row, int32_t column) {
    if (spare && spare.use_count() == 1) {
        // The cast needs spare to have come from MakeRange. The book argument is not used on this
        // path, so spare must already belong to the same workbook.
        static_cast<Range&>(*spare).Retarget(sheet, row, column);
    } else {
        spare = MakeRange({book, sheet, row, column});
    }
    return spare;
}

} // namespace tarnwick::sheet
