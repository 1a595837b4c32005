#pragma once
// Which file format a save produces, chosen as the application does: by the name's extension.

#include <string_view>

namespace tarnwick::sheet {

enum class SaveFormat { Biff8, OfficeOpenXml };

// ".xlsx" (in any case) is Office Open XML; ".xls" and every other name get BIFF8, which is what
// the application's default save produces for a name it does not know.
SaveFormat FormatForPath(std::string_view path);

} // namespace tarnwick::sheet
