/*
 * Picks the save format from the path's last extension, falling back to BIFF8.
 */
#include "platform/sheet/SaveFormat.h"

#include <algorithm>
#include <cctype>

namespace tarnwick::sheet {

SaveFormat FormatForPath(std::string_view path) {
    // A dot in a folder's name does not count: "out.xlsx/report" has no extension.
    const auto slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos) {
        return SaveFormat::Biff8;
    }
    const std::string_view extension = name.substr(dot);
    constexpr std::string_view kXlsx = ".xlsx";
    // Given both ends, std::equal also compares lengths, so ".xls" fails.
    const bool xlsx =
        std::equal(extension.begin(), extension.end(), kXlsx.begin(), kXlsx.end(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return xlsx ? SaveFormat::OfficeOpenXml : SaveFormat::Biff8;
}

} // namespace tarnwick::sheet
