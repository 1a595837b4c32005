#pragma once
// Dates as the spreadsheet stores them: a serial number of days in the 1900 date system, where
// day 1 is 1 January 1900 and day 60 is the 29 February 1900 that never was.

#include "platform/FieldValue.h"

#include <optional>

namespace tarnwick::sheet {

// The serial of the date, or none when the date is not a valid calendar date from 1 January 1900
// to 31 December 9999, which the application holds as text instead.
std::optional<double> DateToSerial(const Date& date);

// The date a serial shows, to the nearest second.
Date SerialToDate(double serial);

} // namespace tarnwick::sheet
