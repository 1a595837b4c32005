#pragma once
// What fitting a column measures: the text a cell shows in a column wide enough for it, and its
// width in the units of column widths (the width of a digit in the default font), from the
// font's character widths. A cell's width depends on its value and number format alone, so a
// column's width can be kept as a running widest while rows go by.

#include "platform/FieldValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::sheet {

// A number as the General format shows it in a column wide enough for it: 15 significant
// digits, whole numbers that a double holds exactly in full. Where readers differ on choosing the
// exponent form (magnitudes from 1E+15, or below 0.0001) the longer of the two forms, so that a
// column fitted to it shows either.
std::string GeneralNumberText(double value);
// The same text into out, which has room for kGeneralTextSize characters; returns its end. No
// allocation, for fitting a column of a million numbers.
inline constexpr std::size_t kGeneralTextSize = 64;
char* GeneralNumberChars(double value, char* out);

// m/d/yyyy, with h:mm when the date has a time of day (the application's default date format).
std::string DateText(const Date& date);
// h:mm:ss, the form of a time of day without a date.
std::string TimeText(const Date& date);
inline constexpr std::string_view kTimeFormat = "h:mm:ss";

// A number as its format code shows it: dates and times in their forms, a fixed number of
// decimals (0, 0.00, ...), and General for every other code.
std::string ShownNumberText(double value, std::string_view formatCode);

// The width, in digit widths, that a cell needs to show its value: a text as it is, a number as
// its format shows it. A column fitted to its widest cell has FittedColumnWidth of it.
double ShownWidth(std::string_view text, bool bold);
double ShownWidth(double number, std::string_view formatCode, bool bold);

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
