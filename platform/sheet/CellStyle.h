#pragma once
// How a cell looks, in the application's own terms (colour indexes, line styles, format codes),
// and the table of the distinct looks a workbook uses, so each cell holds a small index.

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::sheet {

inline constexpr int16_t kLineStyleNone = -4142;
inline constexpr int16_t kColorIndexNone = -4142;
inline constexpr int16_t kColorIndexAutomatic = -4105;
inline constexpr uint16_t kGeneralFormat = 0;

struct CellStyle {
    uint16_t numberFormat = kGeneralFormat; // index into the table's format codes
    bool bold = false;
    int16_t fontColor = kColorIndexAutomatic;
    int16_t borderLineStyle = kLineStyleNone; // the same on all four edges
    int16_t interiorColor = kColorIndexNone;
    auto operator<=>(const CellStyle&) const = default;
};

class StyleTable {
public:
    StyleTable();

    // Index of the style, adding it when new; refuses past the number of looks a file can hold.
    uint16_t Intern(const CellStyle& style);
    const CellStyle& At(uint16_t index) const { return styles_[index]; }
    std::size_t Size() const { return styles_.size(); }

    uint16_t InternFormat(std::string_view code);
    const std::string& Format(uint16_t index) const { return formats_[index]; }
    std::size_t FormatCount() const { return formats_.size(); }

private:
    std::vector<CellStyle> styles_;
    std::map<CellStyle, uint16_t> styleIndex_;
    std::vector<std::string> formats_;
    std::map<std::string, uint16_t, std::less<>> formatIndex_;
};

// True for a format code that shows numbers as dates or times.
bool IsDateFormat(std::string_view code);
inline bool IsTextFormat(std::string_view code) {
    return code == "@";
}

} // namespace tarnwick::sheet
