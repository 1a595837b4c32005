#include "platform/sheet/XlsxWorkbookWriter.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/sheet/Palette.h"

#include <string>
#include <string_view>
#include <vector>
#include <xlsxwriter.h>

namespace tarnwick::sheet {

namespace {

constexpr const char* kSource = "Workbook.SaveAs";

// Built-in format ids shared with BIFF8; other codes are written as custom formats.
int BuiltInFormatId(const std::string& code) {
    static const std::pair<const char*, int> kIds[] = {
        {"0", 1},     {"0.00", 2},     {"#,##0", 3},          {"#,##0.00", 4},
        {"0%", 9},    {"0.00%", 10},   {"0.00E+00", 11},      {"m/d/yyyy", 14},
        {"h:mm", 20}, {"h:mm:ss", 21}, {"m/d/yyyy h:mm", 22}, {"@", 49},
    };
    for (const auto& [text, id] : kIds) {
        if (code == text) {
            return id;
        }
    }
    return -1;
}

lxw_color_t Color(int16_t colorIndex) {
    const uint32_t rgb = PaletteColor(colorIndex);
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK)
                    : rgb; // libxlsxwriter reads 0 as "no colour"
}

uint8_t BorderStyle(int16_t lineStyle) {
    switch (lineStyle) {
    case 1:
        return LXW_BORDER_THIN;
    case -4115:
        return LXW_BORDER_DASHED;
    case -4118:
        return LXW_BORDER_DOTTED;
    case -4119:
        return LXW_BORDER_DOUBLE;
    case 4:
        return LXW_BORDER_DASH_DOT;
    case 5:
        return LXW_BORDER_DASH_DOT_DOT;
    case 13:
        return LXW_BORDER_SLANT_DASH_DOT;
    default:
        return LXW_BORDER_NONE;
    }
}

class Workbook {
public:
    Workbook(const std::string& path, const std::string& target) : target_(target) {
        lxw_workbook_options options{};
        // Rows go out in order from our own store, so libxlsxwriter need not keep them.
        options.constant_memory = LXW_TRUE;
        workbook_ = workbook_new_opt(path.c_str(), &options);
        if (workbook_ == nullptr) {
            Raise(errors::kSpreadsheetError, kSource,
                  "Cannot save '" + target_ + "': the workbook could not be started.");
        }
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    ~Workbook() {
        if (workbook_ != nullptr) {
            lxw_workbook_free(workbook_); // after a failure, without writing anything
        }
    }
    lxw_workbook* Get() const { return workbook_; }
    void Check(lxw_error error, const std::string& what) const {
        if (error != LXW_NO_ERROR) {
            Raise(errors::kSpreadsheetError, kSource,
                  "Cannot save '" + target_ + "': " + what + " failed (" + lxw_strerror(error) +
                      ").");
        }
    }
    void Close() {
        lxw_workbook* workbook = workbook_;
        workbook_ = nullptr;
        Check(workbook_close(workbook), "writing the file");
    }

private:
    std::string target_;
    lxw_workbook* workbook_ = nullptr;
};

lxw_format* MakeFormat(lxw_workbook* workbook, const StyleTable& styles, const CellStyle& style) {
    lxw_format* format = workbook_add_format(workbook);
    const std::string& code = styles.Format(style.numberFormat);
    if (style.numberFormat != kGeneralFormat) {
        if (const int id = BuiltInFormatId(code); id >= 0) {
            format_set_num_format_index(format, static_cast<uint8_t>(id));
        } else {
            format_set_num_format(format, code.c_str());
        }
    }
    if (style.bold) {
        format_set_bold(format);
    }
    if (style.fontColor >= 1 && style.fontColor <= kPaletteSize) {
        format_set_font_color(format, Color(style.fontColor));
    }
    if (const uint8_t border = BorderStyle(style.borderLineStyle); border != LXW_BORDER_NONE) {
        format_set_border(format, border);
    }
    if (style.interiorColor >= 1 && style.interiorColor <= kPaletteSize) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, Color(style.interiorColor));
    }
    return format;
}

// Text as an Office Open XML string holds it: characters XML 1.0 cannot carry (NUL and the other
// C0 controls but TAB and LF, CR, which parsers turn into LF, U+FFFE and U+FFFF) as _xHHHH_, and
// the "_" of a literal "_xHHHH_" as _x005F_ so that readers do not decode it. libxlsxwriter
// would stop at a NUL, pass U+FFFE and U+FFFF into the XML, and leave a literal escape alone.
const char* XlsxText(std::string_view text, std::string& out) {
    auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    };
    auto escape = [&](unsigned code) {
        static const char* const digits = "0123456789ABCDEF";
        out += "_x";
        for (int shift = 12; shift >= 0; shift -= 4) {
            out += digits[(code >> shift) & 0xF];
        }
        out += '_';
    };
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n') {
            escape(c);
        } else if (c == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
                   (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
            escape(text[i + 2] == '\xBE' ? 0xFFFE : 0xFFFF);
            i += 2;
        } else if (c == '_' && i + 6 < text.size() && text[i + 1] == 'x' && isHex(text[i + 2]) &&
                   isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) &&
                   text[i + 6] == '_') {
            escape('_');
        } else {
            out += static_cast<char>(c);
        }
    }
    return out.c_str();
}

} // namespace

void WriteXlsxWorkbook(const WorkbookModel& book, const std::string& path,
                       const std::string& target) {
    Workbook workbook(path, target);
    std::vector<lxw_format*> formats(book.styles.Size(), nullptr);
    auto formatOf = [&](uint16_t style) -> lxw_format* {
        if (style == 0) {
            return nullptr;
        }
        if (formats[style] == nullptr) {
            formats[style] = MakeFormat(workbook.Get(), book.styles, book.styles.At(style));
        }
        return formats[style];
    };

    std::string text; // reused for every string cell
    for (const auto& sheet : book.sheets) {
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook.Get(), sheet.name.c_str());
        if (worksheet == nullptr) {
            workbook.Check(LXW_ERROR_MEMORY_MALLOC_FAILED, "adding sheet '" + sheet.name + "'");
        }
        const SheetCells& cells = sheet.cells;
        for (const auto& [column, width] : cells.ColumnWidths()) {
            const auto c = static_cast<lxw_col_t>(column - 1);
            workbook.Check(worksheet_set_column(worksheet, c, c, width, nullptr),
                           "setting the width of column " + std::to_string(column));
        }
        for (int32_t row = 1; row <= cells.LastRow(); ++row) {
            const auto rowCells = cells.Row(row);
            const auto r = static_cast<lxw_row_t>(row - 1);
            for (std::size_t c = 0; c < rowCells.size(); ++c) {
                const Cell& cell = rowCells[c];
                const auto col = static_cast<lxw_col_t>(c);
                lxw_error error = LXW_NO_ERROR;
                switch (cell.kind) {
                case CellKind::Absent:
                    continue;
                case CellKind::Blank:
                    if (cell.style == 0) {
                        continue;
                    }
                    error = worksheet_write_blank(worksheet, r, col, formatOf(cell.style));
                    break;
                case CellKind::Text:
                    error = worksheet_write_string(worksheet, r, col,
                                                   XlsxText(book.strings.At(cell.payload), text),
                                                   formatOf(cell.style));
                    break;
                case CellKind::Integer:
                case CellKind::Number:
                    error = worksheet_write_number(worksheet, r, col, cells.Number(cell),
                                                   formatOf(cell.style));
                    break;
                }
                workbook.Check(error, "writing row " + std::to_string(row) + ", column " +
                                          std::to_string(c + 1));
            }
        }
    }
    workbook.Close();
}

} // namespace tarnwick::sheet
