/*
 * Collects cells in a compact list away from the workbook, then files them on a sheet in one pass.
 * SetTextFormat and SetValue append entries whose kind says where the value lies: in the entry
 * itself, in one shared text buffer, or among the values kept as given. PlaceInto walks the list
 * in order and writes new cells straight into the sheet's cell store; entries marked asGiven, or
 * whose cell exists already, go through the cell-editing calls in PlaceAsGiven instead. Entries
 * must be added in ascending row order, since placing stops at the first one past the requested
 * rows.
 */
#include "platform/sheet/RowBlock.h"

#include "platform/sheet/ColumnFit.h"
#include "platform/sheet/DateSerial.h"
#include "platform/sheet/RowWindow.h"
#include "platform/sheet/Utf.h"

#include <cmath>
#include <string>
#include <type_traits>

namespace tarnwick::sheet {

namespace {

constexpr std::string_view kTextFormat = "@";
// The application's date formats, as its own steps choose them for a date's value.
constexpr std::string_view kDateFormats[] = {"m/d/yyyy", "m/d/yyyy h:mm", kTimeFormat};
// Marks a style slot in PlaceInto whose style has not been interned yet.
constexpr uint16_t kUnset = UINT16_MAX;

} // namespace

// The reference holds only until the next Add, which may move the vector's storage.
RowBlock::Entry& RowBlock::Add(int32_t row, int32_t column) {
    entries_.push_back(Entry{row, column});
    return entries_.back();
}

void RowBlock::SetTextFormat(int32_t row, int32_t column) {
    Add(row, column).textFormat = true;
}

// SetValue sets the kind to Empty before calling, and the over-long branch relies on that:
// PlaceAsGiven looks up the given value under that kind.
void RowBlock::SetText(Entry& entry, std::string_view text) {
    // Declared outside the branch because text may go on pointing into it until the append at the
    // end.
    std::string repaired;
    if (!IsValidUtf8(text)) {
        repaired = RepairUtf8(text);
        text = repaired;
    }
    if (Utf16Length(text) > kMaxTextLength) {
        // Refused where it is placed, with the cell's address.
        entry.asGiven = true;
        entry.offset = static_cast<uint32_t>(given_.size());
        given_.emplace_back(std::string(text));
        return;
    }
    if (text.empty()) {
        entry.kind = Kind::Empty;
        return;
    }
    entry.kind = Kind::Text;
    entry.offset = static_cast<uint32_t>(texts_.size());
    entry.length = static_cast<uint32_t>(text.size());
    texts_.append(text);
}

// A SetTextFormat just before for the same cell is completed here, so format and value share one
// entry. Only the last entry is looked at, and one that already has a value is left alone: a
// second value for a cell gets its own entry and is placed after the first.
void RowBlock::SetValue(int32_t row, int32_t column, const FieldValue& value) {
    Entry* formatted = nullptr;
    if (!entries_.empty()) {
        Entry& last = entries_.back();
        if (last.row == row && last.column == column && last.kind == Kind::Format &&
            !last.asGiven) {
            formatted = &last;
        }
    }
    Entry& entry = formatted != nullptr ? *formatted : Add(row, column);
    // Null, NaN and the infinities leave this as it is, so they empty the cell.
    entry.kind = Kind::Empty;
    auto number = [&](double v) {
        if (std::isfinite(v)) {
            entry.kind = Kind::Number;
            entry.number = v;
        }
    };
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Null>) {
            } else if constexpr (std::is_same_v<T, std::string>) {
                SetText(entry, v);
            } else if constexpr (std::is_same_v<T, Date>) {
                // 30 December 1899 is the day that stands for a time without a date. At 6:30:00
                // the serial is 23400 / 86400, about 0.2708, and format 2 shows it as h:mm:ss.
                const bool timeOnly = v.year == 1899 && v.month == 12 && v.day == 30;
                const auto serial = DateToSerial(v);
                if (!serial && !timeOnly) {
                    entry.asGiven = true; // kept as its text, as the application keeps it
                } else {
                    entry.kind = Kind::DateSerial;
                    entry.number = timeOnly
                                       ? (v.hour * 3600.0 + v.minute * 60.0 + v.second) / 86400.0
                                       : *serial;
                    const bool hasTime = v.hour != 0 || v.minute != 0 || v.second != 0;
                    entry.dateFormat = timeOnly ? 2 : hasTime ? 1 : 0;
                }
                // Dates that became serials are kept as given too, since PlaceAsGiven hands over
                // the date and not the serial.
                entry.offset = static_cast<uint32_t>(given_.size());
                given_.emplace_back(v);
            } else if constexpr (std::is_same_v<T, int64_t>) {
                // Past 2^53 neighbouring integers fall together as doubles: 9007199254740993 would
                // become 9007199254740992.
                constexpr int64_t kExact = int64_t{1} << 53;
                if (v <= kExact && v >= -kExact) {
                    number(static_cast<double>(v));
                } else if (entry.textFormat) {
                    SetText(entry, std::to_string(v));
                } else {
                    // Text or number by the format the cell has where it is placed.
                    entry.asGiven = true;
                    entry.offset = static_cast<uint32_t>(given_.size());
                    given_.emplace_back(v);
                }
            } else {
                number(static_cast<double>(v));
            }
        },
        value);
}

// Offsets in the entries point into the other two buffers, so all three are emptied together.
void RowBlock::Clear() {
    entries_.clear();
    texts_.clear();
    given_.clear();
}

void RowBlock::PlaceAsGiven(WorkbookModel& book, const Entry& entry, const CellAddress& at) const {
    // The format goes first, because the format a cell has can decide whether a value is kept as
    // text or number.
    if (entry.textFormat) {
        SetCellNumberFormat(book, at, kTextFormat);
    }
    switch (entry.kind) {
    case Kind::Format:
        return;
    case Kind::Empty:
        // Over-long texts, dates without a serial and integers past 2^53 arrive here with asGiven
        // set; without it the cell is emptied.
        SetCellValue(book, at, entry.asGiven ? given_[entry.offset] : FieldValue(Null{}));
        return;
    case Kind::Number:
        SetCellValue(book, at, entry.number);
        return;
    case Kind::Text:
        SetCellValue(book, at,
                     std::string(std::string_view(texts_).substr(entry.offset, entry.length)));
        return;
    case Kind::DateSerial:
        SetCellValue(book, at, given_[entry.offset]);
        return;
    }
}

void RowBlock::PlaceInto(WorkbookModel& book, std::size_t sheet, int32_t firstRow,
                         int32_t rows) const {
    // The looks the application's steps would give, made when first needed, in the same order.
    uint16_t textStyle = kUnset;
    uint16_t dateStyles[3] = {kUnset, kUnset, kUnset};
    auto styleWithFormat = [&](std::string_view code) {
        CellStyle style;
        style.numberFormat = book.styles.InternFormat(code);
        return book.styles.Intern(style);
    };
    int32_t reached = -1;
    for (const Entry& entry : entries_) {
        if (entry.row >= rows) {
            break;
        }
        const int32_t row = firstRow + entry.row;
        CheckAddress(row, entry.column);
        // Runs once for each stretch of entries in one row; starting from -1 makes row 0 count as
        // new.
        if (entry.row != reached) {
            ReachRow(book, sheet, row);
            reached = entry.row;
        }
        SheetCells& cells = book.sheets[sheet].cells;
        const CellAddress at{sheet, row, entry.column};
        const bool valued = entry.kind != Kind::Format && entry.kind != Kind::Empty;
        // A cell that holds something already takes the application's own steps.
        Cell* fresh = nullptr;
        // An asGiven entry leaves fresh null and so falls through to PlaceAsGiven.
        if (!entry.asGiven) {
            if (valued || entry.textFormat) {
                fresh = cells.TouchAbsent(row, entry.column);
            } else if (cells.Find(row, entry.column) == nullptr) {
                continue; // nothing to keep of an empty value in an empty cell
            }
        }
        if (fresh == nullptr) {
            PlaceAsGiven(book, entry, at);
            continue;
        }
        Cell& cell = *fresh;
        uint16_t style = 0;
        if (entry.textFormat) {
            if (textStyle == kUnset) {
                textStyle = styleWithFormat(kTextFormat);
            }
            style = textStyle;
        }
        switch (entry.kind) {
        case Kind::Format:
        case Kind::Empty:
            // An entry without a value gets this far only if it has a text format, so the cell
            // carries just that style.
            cell.style = style;
            break;
        case Kind::Number:
            cells.SetNumber(cell, entry.number);
            cell.style = style;
            break;
        case Kind::Text: {
            const std::string_view text =
                std::string_view(texts_).substr(entry.offset, entry.length);
            cell.kind = CellKind::Text;
            // As the application keeps them: inline in a sheet bound for .xlsx, shared before.
            cell.payload =
                book.sheets[sheet].spool ? book.strings.Add(text) : book.strings.Intern(text);
            cell.style = style;
            break;
        }
        case Kind::DateSerial: {
            uint16_t& dateStyle = dateStyles[entry.dateFormat];
            if (dateStyle == kUnset) {
                dateStyle = styleWithFormat(kDateFormats[entry.dateFormat]);
            }
            cells.SetNumber(cell, entry.number);
            cell.style = dateStyle;
            break;
        }
        }
    }
}

} // namespace tarnwick::sheet
