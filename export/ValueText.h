#pragma once
// The default conversion of stored values to text under the user's regional settings, as the
// text and workbook outputs show them, and the settings-free form used for measures.

#include "platform/FieldValue.h"
#include "platform/RegionalSettings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

// A string unchanged, integers in decimal, numbers as NumberText with the regional separator, a
// date as "short-date long-time" (the time left out at midnight, the date left out on the zero
// date 1899-12-30), and Null as the empty text: whether Null is an error is the caller's call.
std::string ValueText(const FieldValue& value, const RegionalSettings& settings);
void AppendValueText(std::string& out, const FieldValue& value, const RegionalSettings& settings);

// At most 15 significant digits (7 for a single), no grouping, trailing zeros dropped, exponent
// form ("1.5E+15", "1E-07") outside 1e-5 <= |v| < 1e15 (1e7 for a single), "0" for either zero.
// NaN and the infinities have no text: the result is empty.
std::string NumberText(double value, std::string_view decimalSeparator);
std::string NumberText(float value, std::string_view decimalSeparator);
void AppendNumberText(std::string& out, double value, std::string_view decimalSeparator);
void AppendNumberText(std::string& out, float value, std::string_view decimalSeparator);

// An integer in decimal, as ValueText gives it.
void AppendIntegerText(std::string& out, int64_t value);

// NumberText with "." whatever the regional settings, for Area, Perimeter and coordinates.
std::string MeasureText(double value);
void AppendMeasureText(std::string& out, double value);

} // namespace tarnwick
