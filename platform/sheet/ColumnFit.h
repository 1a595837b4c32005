#pragma once
// What fitting a column measures: the text a cell shows and its width in the units of column
// widths (the width of a digit in the default font), from the font's character widths.

#include "platform/FieldValue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::sheet {

// A number as the General format shows it: at most 11 characters, in scientific notation when
// the digits do not fit.
std::string GeneralNumberText(double value);

// m/d/yyyy, with h:mm when the date has a time of day (the application's default date format).
std::string DateText(const Date& date);

// Width of the text in digit widths of the default font; bold text is wider.
double TextWidth(std::string_view utf8, bool bold);

// The column width, in characters, that shows text of the given width.
double FittedColumnWidth(double textWidth);

// A column width as BIFF8's COLINFO states it; Office Open XML files state the same quantity,
// which libxlsxwriter works out itself.
uint16_t Biff8ColumnWidth(double width);

// What a column is when nothing in it sets a width.
inline constexpr double kDefaultColumnWidth = 8.43;
inline constexpr double kMaxColumnWidth = 255.0;

} // namespace tarnwick::sheet
