/*
 * Builds the styles part in two steps. Each look of the style table is first reduced to a number
 * format id and to positions in lists of distinct fonts, fills and borders, with unusable colours
 * and line styles folded into the defaults. Then the lists are written, followed by one cell
 * format per look that refers to them by position. Equal looks are not merged, so indexes into the
 * style table stay valid.
 */
#include "platform/sheet/XlsxStyles.h"

#include "platform/sheet/Palette.h"
#include "platform/sheet/XlsxSheetXml.h"

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace tarnwick::sheet {

namespace {

// Lower ids are reserved for built-in formats, so the file's own codes start here.
constexpr int kFirstCustomFormat = 164;

// Built-in format ids shared with BIFF8; other codes are written as custom formats.
int BuiltInFormatId(const std::string& code) {
    static const std::pair<const char*, int> kIds[] = {
        {"General", 0},   {"0", 1},     {"0.00", 2},     {"#,##0", 3},
        {"#,##0.00", 4},  {"0%", 9},    {"0.00%", 10},   {"0.00E+00", 11},
        {"m/d/yyyy", 14}, {"h:mm", 20}, {"h:mm:ss", 21}, {"m/d/yyyy h:mm", 22},
        {"@", 49},
    };
    // The match is on the exact text: "0.00" gives 2, while "0.000" falls through and becomes a
    // custom format.
    for (const auto& [text, id] : kIds) {
        if (code == text) {
            return id;
        }
    }
    return -1;
}

// "FF" is the opaque alpha byte: a palette value of 0x00FF00 gives FF00FF00. Callers make sure
// that the index is in the palette.
std::string Rgb(int16_t colorIndex) {
    char text[16];
    std::snprintf(text, sizeof text, "FF%06X", static_cast<unsigned>(PaletteColor(colorIndex)));
    return text;
}

// nullptr covers both no border and a line style without a name here; StylesXml folds both into
// kLineStyleNone.
const char* BorderStyle(int16_t lineStyle) {
    switch (lineStyle) {
    case 1:
        return "thin";
    case -4115:
        return "dashed";
    case -4118:
        return "dotted";
    case -4119:
        return "double";
    case 4:
        return "dashDot";
    case 5:
        return "dashDotDot";
    case 13:
        return "slantDashDot";
    default:
        return nullptr;
    }
}

bool IsPaletteColor(int16_t index) {
    return index >= 1 && index <= kPaletteSize;
}

// The distinct values of one part of the looks, each given its position in the part's list.
template <typename Key> class Distinct {
public:
    explicit Distinct(std::vector<Key> first) : keys_(std::move(first)) {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            index_.emplace(keys_[i], i);
        }
    }
    std::size_t Of(const Key& key) {
        // The size is read before the key is appended, so it is the position the key will take.
        // With one seed, a first new key gets 1, a second 2, and the first again 1.
        const auto [at, added] = index_.emplace(key, keys_.size());
        if (added) {
            keys_.push_back(key);
        }
        return at->second;
    }
    const std::vector<Key>& Keys() const { return keys_; }

private:
    std::vector<Key> keys_;
    std::map<Key, std::size_t> index_;
};

void Attribute(std::string& out, const char* name, std::size_t value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += std::to_string(value);
    out += '"';
}

} // namespace

std::string StylesXml(const StyleTable& styles) {
    struct Xf {
        int format;
        std::size_t font, fill, border;
    };
    // Position 0 of each list is the plain default, which the apply flags below rely on.
    Distinct<std::pair<bool, int16_t>> fonts({{false, kColorIndexAutomatic}});
    // The second fill is one every reader expects there, whatever the file uses.
    Distinct<int16_t> fills({kColorIndexNone, 0});
    Distinct<int16_t> borders({kLineStyleNone});
    std::map<std::string, int> customFormats;
    std::vector<std::pair<int, std::string>> customOrder;
    std::vector<Xf> xfs;
    for (std::size_t i = 0; i < styles.Size(); ++i) {
        const CellStyle& style = styles.At(static_cast<uint16_t>(i));
        const std::string& code = styles.Format(style.numberFormat);
        int format = BuiltInFormatId(code);
        if (format < 0) {
            // The id comes from the map's size before insertion: the first custom code gets 164,
            // the next 165, and a repeat keeps its own. customOrder keeps that order, as the map
            // iterates by text.
            const auto [at, added] = customFormats.emplace(
                code, kFirstCustomFormat + static_cast<int>(customFormats.size()));
            if (added) {
                customOrder.emplace_back(at->second, code);
            }
            format = at->second;
        }
        const int16_t color =
            IsPaletteColor(style.fontColor) ? style.fontColor : kColorIndexAutomatic;
        // A colour outside the palette counts as no fill. The 0 seeded as the second fill is
        // outside it too, so the first real colour lands on position 2.
        const int16_t fill =
            IsPaletteColor(style.interiorColor) ? style.interiorColor : kColorIndexNone;
        const int16_t border =
            BorderStyle(style.borderLineStyle) != nullptr ? style.borderLineStyle : kLineStyleNone;
        // Added for each look even if an equal one exists; leaving one out would shift the index
        // of those after it.
        xfs.push_back({format, fonts.Of({style.bold, color}), fills.Of(fill), borders.Of(border)});
    }

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                      "main\">";
    if (!customOrder.empty()) {
        out += "<numFmts count=\"" + std::to_string(customOrder.size()) + "\">";
        for (const auto& [id, code] : customOrder) {
            out += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"";
            // A format code may hold quotes, as in 0" pcs", which would end the attribute if they
            // were not escaped.
            AppendXlsxText(out, code);
            out += "\"/>";
        }
        out += "</numFmts>";
    }
    out += "<fonts count=\"" + std::to_string(fonts.Keys().size()) + "\">";
    for (const auto& [bold, color] : fonts.Keys()) {
        out += "<font>";
        if (bold) {
            out += "<b/>";
        }
        out += "<sz val=\"11\"/>";
        if (IsPaletteColor(color)) {
            out += "<color rgb=\"" + Rgb(color) + "\"/>";
        }
        out += "<name val=\"Calibri\"/><family val=\"2\"/></font>";
    }
    out += "</fonts><fills count=\"" + std::to_string(fills.Keys().size()) + "\">";
    // The first two fills are written by position, not by key, as readers reserve those slots.
    // From the third on, a solid pattern paints with its foreground colour, so the cell's colour
    // goes into fgColor.
    for (std::size_t i = 0; i < fills.Keys().size(); ++i) {
        const int16_t color = fills.Keys()[i];
        if (i == 0) {
            out += "<fill><patternFill patternType=\"none\"/></fill>";
        } else if (i == 1) {
            out += "<fill><patternFill patternType=\"gray125\"/></fill>";
        } else {
            out += "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + Rgb(color) +
                   "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
        }
    }
    out += "</fills><borders count=\"" + std::to_string(borders.Keys().size()) + "\">";
    for (const int16_t lineStyle : borders.Keys()) {
        const char* name = BorderStyle(lineStyle);
        if (name == nullptr) {
            out += "<border><left/><right/><top/><bottom/><diagonal/></border>";
            continue;
        }
        out += "<border>";
        for (const char* edge : {"left", "right", "top", "bottom"}) {
            out += std::string("<") + edge + " style=\"" + name + "\"><color auto=\"1\"/></" +
                   edge + ">";
        }
        out += "<diagonal/></border>";
    }
    // The xfId 0 of each cell format and of the Normal style refers to this single cellStyleXfs
    // entry.
    out += "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
           "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"" +
           std::to_string(xfs.size()) + "\">";
    for (const Xf& xf : xfs) {
        out += "<xf";
        Attribute(out, "numFmtId", static_cast<std::size_t>(xf.format));
        Attribute(out, "fontId", xf.font);
        Attribute(out, "fillId", xf.fill);
        Attribute(out, "borderId", xf.border);
        out += " xfId=\"0\"";
        // The flags mark what differs from the defaults at 0. A look that is only bold, with
        // format "0.00", gets numFmtId 2, applyNumberFormat and applyFont, and no other flag.
        if (xf.format != 0) {
            out += " applyNumberFormat=\"1\"";
        }
        if (xf.font != 0) {
            out += " applyFont=\"1\"";
        }
        if (xf.fill != 0) {
            out += " applyFill=\"1\"";
        }
        if (xf.border != 0) {
            out += " applyBorder=\"1\"";
        }
        out += "/>";
    }
    out += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
           "builtinId=\"0\"/></cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\"/>"
           "</styleSheet>";
    return out;
}

} // namespace tarnwick::sheet
