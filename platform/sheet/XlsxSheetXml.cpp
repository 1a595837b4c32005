/*
 * Turns a sheet's cells into the XML text of its worksheet part, appending to strings the caller
 * owns. SheetXmlHead leaves the sheetData element open, AppendRowXml adds one row at a time, and
 * kSheetXmlTail closes what the head opened, so a caller must write them in that order. Nothing is
 * remembered between calls: a row's text depends on its cells, its number and the CellValues they
 * index.
 */
#include "platform/sheet/XlsxSheetXml.h"

#include "platform/sheet/ColumnFit.h"

#include <charconv>
#include <system_error>

namespace tarnwick::sheet {

namespace {

void AppendInteger(std::string& out, int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

void AppendColumnName(std::string& out, int32_t column) {
    char letters[4];
    int count = 0;
    // Letters count from 1 with no zero, hence the c - 1, and come out last letter first. Column
    // 28 gives 'B' and then 'A', which the second loop turns round to "AB". A column of 0 or less
    // adds nothing.
    for (int32_t c = column; c > 0; c = (c - 1) / 26) {
        letters[count++] = static_cast<char>('A' + (c - 1) % 26);
    }
    while (count > 0) {
        out += letters[--count];
    }
}

void AppendReference(std::string& out, int32_t row, int32_t column) {
    AppendColumnName(out, column);
    AppendInteger(out, row);
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

void AppendEscape(std::string& out, unsigned code) {
    static const char* const digits = "0123456789ABCDEF";
    out += "_x";
    // Four hexadecimal digits, highest first: a carriage return, code 13, becomes _x000D_.
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += digits[(code >> shift) & 0xF];
    }
    out += '_';
}

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

void AppendXlsxText(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The `continue` in these cases moves on to the next byte of the text; only the default
        // reaches the tests below. Bytes of multi-byte characters pass through singly, except for
        // the two noncharacters.
        switch (c) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            out += "&quot;";
            continue;
        default:
            break;
        }
        if (c < 0x20 && c != '\t' && c != '\n') {
            AppendEscape(out, c);
        } else if (c == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
                   (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
            AppendEscape(out, text[i + 2] == '\xBE' ? 0xFFFE : 0xFFFF);
            // These characters take three bytes in UTF-8, EF BF BE or EF BF BF; the loop's own
            // step passes the third.
            i += 2;
        } else if (c == '_' && i + 6 < text.size() && text[i + 1] == 'x' && IsHex(text[i + 2]) &&
                   IsHex(text[i + 3]) && IsHex(text[i + 4]) && IsHex(text[i + 5]) &&
                   text[i + 6] == '_') {
            // Only the underscore is replaced and the rest follows as ordinary text, so "_x0041_"
            // comes out as "_x005F_x0041_".
            AppendEscape(out, '_');
        } else {
            out += static_cast<char>(c);
        }
    }
}

void AppendNumber(std::string& out, double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

std::string SheetXmlHead(const SheetCells& cells, bool selected) {
    std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                       "main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                       "relationships\"><dimension ref=\"A1";
    // An empty sheet or one with a single cell keeps the plain "A1"; ten rows of three columns
    // give "A1:C10".
    if (cells.LastRow() > 0 && (cells.LastRow() > 1 || cells.LastColumn() > 1)) {
        head += ':';
        AppendReference(head, cells.LastRow(), cells.LastColumn());
    }
    head += selected ? "\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/>"
                     : "\"/><sheetViews><sheetView workbookViewId=\"0\"/>";
    head += "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    // The format does not allow an empty cols element, so it is left out when no column has a
    // width.
    if (!cells.ColumnWidths().empty()) {
        head += "<cols>";
        for (const auto& [column, width] : cells.ColumnWidths()) {
            head += "<col min=\"";
            AppendInteger(head, column);
            head += "\" max=\"";
            AppendInteger(head, column);
            head += "\" width=\"";
            // As stored: the cell margins included, in 1/256 of a digit, as in .xls files.
            AppendNumber(head, Biff8ColumnWidth(width) / 256.0);
            head += "\" customWidth=\"1\"/>";
        }
        head += "</cols>";
    }
    head += "<sheetData>";
    return head;
}

void AppendRowXml(std::string& out, const CellValues& values, int32_t row,
                  std::span<const Cell> rowCells) {
    // The row's tag waits for the first cell worth writing, so a row without one adds nothing at
    // all.
    bool open = false;
    for (std::size_t c = 0; c < rowCells.size(); ++c) {
        const Cell& cell = rowCells[c];
        // A blank cell with a style is still written, as it carries a look.
        if (cell.kind == CellKind::Absent || (cell.kind == CellKind::Blank && cell.style == 0)) {
            continue;
        }
        if (!open) {
            out += "<row r=\"";
            AppendInteger(out, row);
            out += "\">";
            open = true;
        }
        out += "<c r=\"";
        // The span begins at column 1, so index 1 in row 3 is "B3".
        AppendReference(out, row, static_cast<int32_t>(c + 1));
        out += '"';
        if (cell.style != 0) {
            out += " s=\"";
            AppendInteger(out, cell.style);
            out += '"';
        }
        // The cell's start tag is still open here, and each case must close it. An unstyled
        // integer 42 in B3 ends as <c r="B3"><v>42</v></c>. Absent cells were passed over above
        // and stand here only to complete the switch.
        switch (cell.kind) {
        case CellKind::Absent:
        case CellKind::Blank:
            out += "/>";
            break;
        case CellKind::Integer:
        case CellKind::Number:
            out += "><v>";
            AppendNumber(out, values.Number(cell));
            out += "</v></c>";
            break;
        case CellKind::Text: {
            const std::string_view text = values.strings.At(cell.payload);
            // Without xml:space, readers may drop white space at either end of the text. The test
            // for an empty text comes first because front and back need at least one character.
            out += !text.empty() && (IsXmlSpace(text.front()) || IsXmlSpace(text.back()))
                       ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                       : " t=\"inlineStr\"><is><t>";
            AppendXlsxText(out, text);
            out += "</t></is></c>";
            break;
        }
        }
    }
    if (open) {
        out += "</row>";
    }
}

} // namespace tarnwick::sheet
