/*
 * Turns typed values, format codes and look changes into edits of a sheet's cells, where each cell
 * holds a kind, a payload and an index into the workbook's shared table of looks. SetCellValue
 * picks a path by the type held in the variant, and dates go on to set a number format too. Every
 * change of look copies a table entry, alters the copy and interns it, so other cells with the
 * same index keep theirs. AutoFitColumn only reads the cells and then sets one column width. The
 * setters do not call CheckAddress themselves, so row and column must already be in range.
 */
#include "platform/sheet/CellEditing.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/sheet/ColumnFit.h"
#include "platform/sheet/DateSerial.h"
#include "platform/sheet/GroupedNumber.h"
#include "platform/sheet/Utf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <limits>
#include <vector>

namespace tarnwick::sheet {

namespace {

constexpr const char* kSource = "Range";
constexpr std::string_view kDateFormat = "m/d/yyyy";
constexpr std::string_view kDateTimeFormat = "m/d/yyyy h:mm";
constexpr std::size_t kMaxFormatLength = 255;

std::string Where(const CellAddress& at) {
    return "cell (row " + GroupedNumber(at.row) + ", column " + GroupedNumber(at.column) + ")";
}

// Gives the cell a format only while it still has General, so a format chosen earlier survives a
// new value.
void SetFormatIfGeneral(WorkbookModel& book, Cell& cell, std::string_view code) {
    CellStyle style = book.styles.At(cell.style);
    if (style.numberFormat == kGeneralFormat) {
        style.numberFormat = book.styles.InternFormat(code);
        cell.style = book.styles.Intern(style);
    }
}

// Changes the kind alone, so an emptied cell keeps its look. A cell that was never stored stays
// that way instead of being created just to be blank.
void Empty(WorkbookModel& book, const CellAddress& at) {
    auto& cells = book.sheets[at.sheet].cells;
    if (cells.Find(at.row, at.column) != nullptr) {
        cells.Touch(at.row, at.column).kind = CellKind::Blank;
    }
}

void SetNumber(WorkbookModel& book, const CellAddress& at, double value) {
    auto& cells = book.sheets[at.sheet].cells;
    if (!std::isfinite(value)) {
        Empty(book, at);
        return;
    }
    cells.SetNumber(cells.Touch(at.row, at.column), value);
}

// A cell that is not stored counts as not being text. The look holds only an index, so the format
// code takes a second lookup.
bool HasTextFormat(const WorkbookModel& book, const CellAddress& at) {
    const Cell* existing = book.sheets[at.sheet].cells.Find(at.row, at.column);
    return existing != nullptr &&
           IsTextFormat(book.styles.Format(book.styles.At(existing->style).numberFormat));
}

// Length is measured after repair and in UTF-16 units, not bytes. Both the refusal and the empty
// case come before Touch, so a text that is too long leaves the cell as it was.
void SetText(WorkbookModel& book, const CellAddress& at, std::string_view utf8) {
    std::string repaired;
    if (!IsValidUtf8(utf8)) {
        repaired = RepairUtf8(utf8);
    }
    // The view may point into the repaired string, which is why that string is declared outside
    // the if and must outlive every use of the view.
    const std::string_view text = repaired.empty() ? utf8 : repaired;
    const std::size_t length = Utf16Length(text);
    if (length > kMaxTextLength) {
        Raise(errors::kSpreadsheetError, kSource,
              "Cannot set the value of " + Where(at) + ": the text has " +
                  GroupedNumber(static_cast<int64_t>(length)) +
                  " characters and a cell holds at most " + GroupedNumber(kMaxTextLength) + ".");
    }
    if (text.empty()) {
        Empty(book, at);
        return;
    }
    // A text stays a text whatever the cell's format: codes such as 007 or 1E5 are not numbers.
    WorksheetModel& sheet = book.sheets[at.sheet];
    Cell& cell = sheet.cells.Touch(at.row, at.column);
    cell.kind = CellKind::Text;
    // A sheet whose rows go out to a spool can only be saved as .xlsx, whose texts stand inline
    // in each cell: sharing them there saves nothing.
    cell.payload = sheet.spool ? book.strings.Add(text) : book.strings.Intern(text);
}

void SetDate(WorkbookModel& book, const CellAddress& at, const Date& date) {
    auto& cells = book.sheets[at.sheet].cells;
    const Cell* existing = cells.Find(at.row, at.column);
    const bool textFormat =
        existing != nullptr &&
        IsTextFormat(book.styles.Format(book.styles.At(existing->style).numberFormat));
    // 30 December 1899 is day zero of the serials, so a date on it is taken as a time of day
    // alone. Its serial is the bare fraction of a day: 18:00:00 gives 64800 / 86400 = 0.75.
    const bool timeOnly = date.year == 1899 && date.month == 12 && date.day == 30;
    std::optional<double> serial = DateToSerial(date);
    if (timeOnly) {
        serial = (date.hour * 3600.0 + date.minute * 60.0 + date.second) / 86400.0;
    }
    if (!serial) {
        // Outside the dates a serial can hold, the application keeps the date as its text.
        Cell& cell = cells.Touch(at.row, at.column);
        // The cell's number format is left alone on this path, since the date formats apply only
        // to a serial.
        cell.kind = CellKind::Text;
        cell.payload = book.strings.Intern(timeOnly ? TimeText(date) : DateText(date));
        return;
    }
    Cell& cell = cells.Touch(at.row, at.column);
    cells.SetNumber(cell, *serial);
    const bool hasTime = date.hour != 0 || date.minute != 0 || date.second != 0;
    // The time-only test comes first, so midnight on day zero is still shown as a time. On other
    // days midnight counts as having no time and gets the plain date format.
    const std::string_view dateFormat = timeOnly  ? kTimeFormat
                                        : hasTime ? kDateTimeFormat
                                                  : kDateFormat;
    // SetFormatIfGeneral would leave a text format in place, so this case replaces it outright.
    if (textFormat) {
        // A date stays a date, sortable and filterable, even in a cell meant for text.
        SetCellNumberFormat(book, at, dateFormat);
        return;
    }
    SetFormatIfGeneral(book, cell, dateFormat);
}

} // namespace

void CheckAddress(int32_t row, int32_t column) {
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) {
        Raise(errors::kSpreadsheetError, kSource,
              "There is no cell at row " + GroupedNumber(row) + ", column " +
                  GroupedNumber(column) + ": rows run from 1 to " + GroupedNumber(kMaxRows) +
                  " and columns from 1 to " + GroupedNumber(kMaxColumns) + ".");
    }
}

void SetCellValue(WorkbookModel& book, const CellAddress& at, const FieldValue& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Null>) {
                Empty(book, at);
            } else if constexpr (std::is_same_v<T, std::string>) {
                SetText(book, at, v);
            } else if constexpr (std::is_same_v<T, Date>) {
                SetDate(book, at, v);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                // A double holds integers exactly up to 2^53; a cell formatted as text keeps
                // the digits of a larger one, an identifier say, instead of rounding them.
                constexpr int64_t kExact = int64_t{1} << 53;
                // The first integer a double cannot hold is 2^53 + 1: 9007199254740993 would turn
                // into 9007199254740992. In a cell without the text format that rounding is
                // accepted, so the value stays a number.
                if ((v > kExact || v < -kExact) && HasTextFormat(book, at)) {
                    SetText(book, at, std::to_string(v));
                } else {
                    SetNumber(book, at, static_cast<double>(v));
                }
            } else {
                // Takes the remaining alternatives of the variant, each of which must convert to
                // double.
                SetNumber(book, at, static_cast<double>(v));
            }
        },
        value);
}

void SetCellNumberFormat(WorkbookModel& book, const CellAddress& at, std::string_view code) {
    if (code.size() > kMaxFormatLength) {
        Raise(errors::kSpreadsheetError, kSource,
              "Cannot set the number format of " + Where(at) + ": the format has " +
                  GroupedNumber(static_cast<int64_t>(code.size())) + " characters, more than " +
                  GroupedNumber(kMaxFormatLength) + ".");
    }
    const std::string repaired = RepairUtf8(code);
    // An empty code means General.
    const uint16_t format = book.styles.InternFormat(repaired.empty() ? "General" : repaired);
    ChangeCellStyle(book, at, [&](CellStyle& style) { style.numberFormat = format; });
}

// Interning comes before Touch, so if the table refuses another look the cell has not been
// changed.
void ChangeCellStyle(WorkbookModel& book, const CellAddress& at,
                     const std::function<void(CellStyle&)>& change) {
    auto& cells = book.sheets[at.sheet].cells;
    const Cell* existing = cells.Find(at.row, at.column);
    // A cell that is not stored starts from look 0, the default. The entry is copied because
    // interning may add to the table it came from.
    CellStyle style = book.styles.At(existing != nullptr ? existing->style : 0);
    change(style);
    const uint16_t index = book.styles.Intern(style);
    if (existing == nullptr && index == 0) {
        return; // nothing to remember about a cell that keeps the default look
    }
    cells.Touch(at.row, at.column).style = index;
}

void AutoFitColumn(WorkbookModel& book, std::size_t sheet, int32_t column) {
    auto& cells = book.sheets[sheet].cells;
    // Minus one means nothing shown was found, which differs from a measured width of zero.
    double widest = -1;
    if (const auto& spool = book.sheets[sheet].spool) {
        // The rows written out so far, measured where they were written.
        spool->Drain();
        const auto spooled = spool->Widest().find(column);
        if (spooled != spool->Widest().end()) {
            widest = spooled->second;
        }
    }
    const auto widestOf = [&](int32_t from, int32_t to) {
        double found = -1;
        for (int32_t row = from; row <= to; ++row) {
            const auto rowCells = cells.Row(row);
            // A row may hold fewer cells than the column number, and columns count from 1 while
            // the row's cells count from 0.
            if (column > static_cast<int32_t>(rowCells.size())) {
                continue;
            }
            const Cell& cell = rowCells[column - 1];
            // ShownCellWidth would give 0 for these, and a column of blanks would then be fitted
            // to zero instead of returning to the default width.
            if (cell.kind == CellKind::Absent || cell.kind == CellKind::Blank) {
                continue;
            }
            found = std::max(found, ShownCellWidth(book, cells, cell));
        }
        return found;
    };
    // Row 1 is measured on its own because the stretches below start at row 2 at the earliest, so
    // it is neither missed nor measured twice.
    widest = std::max(widest, widestOf(1, 1));
    // The held rows in stretches on the workbook's threads: measuring the shown text of every
    // cell of a long column is the most of fitting it, and the widest is the same in any order.
    const int32_t first = std::max(2, cells.FirstHeldRow());
    const int32_t rows = cells.LastRow() - first + 1;
    constexpr int32_t kLeastStretch = 8192;
    // Fewer than 16,384 rows stay in one stretch, and 20,000 rows make at most two. With no rows
    // left the count is still 1 and the loop over that stretch does not run. The inner max keeps
    // the upper bound from falling below the lower one, which clamp requires.
    const auto stretches = static_cast<int32_t>(
        std::clamp<int64_t>(rows / kLeastStretch, 1, std::max(book.deflateThreads, 1u)));
    std::vector<std::future<double>> measured;
    for (int32_t k = 1; k < stretches; ++k) {
        // Each stretch ends just before the next begins. With first = 2, 20,000 rows and two
        // stretches, this one covers rows 10,002 to 20,001 and the calling thread takes 2 to
        // 10,001.
        const int32_t from = first + static_cast<int32_t>(int64_t{rows} * k / stretches);
        const int32_t to = first + static_cast<int32_t>(int64_t{rows} * (k + 1) / stretches) - 1;
        // The tasks read the cells and tables by reference, so nothing may change them until every
        // future has been collected.
        measured.push_back(std::async(std::launch::async, widestOf, from, to));
    }
    widest = std::max(widest, widestOf(first, first + rows / stretches - 1));
    for (auto& stretch : measured) {
        widest = std::max(widest, stretch.get());
    }
    // No width at all puts the column back to the default.
    cells.SetColumnWidth(column, widest < 0 ? std::nullopt
                                            : std::optional<double>(FittedColumnWidth(widest)));
}

double ShownCellWidth(const WorkbookModel& book, const SheetCells& cells, const Cell& cell) {
    return ShownCellWidth(book.styles, CellValues{book.strings, cells.Numbers()}, cell);
}

// Needs only the tables and the cell, not the sheet. Text is measured as it stands, without regard
// to the number format, while both number kinds leave the switch to be measured as their format
// shows them.
double ShownCellWidth(const StyleTable& styles, const CellValues& values, const Cell& cell) {
    const CellStyle& style = styles.At(cell.style);
    switch (cell.kind) {
    case CellKind::Absent:
    case CellKind::Blank:
        return 0;
    case CellKind::Text:
        return ShownWidth(values.strings.At(cell.payload), style.bold);
    case CellKind::Integer:
    case CellKind::Number:
        break;
    }
    return ShownWidth(values.Number(cell), styles.Format(style.numberFormat), style.bold);
}

} // namespace tarnwick::sheet
