/*
 * Converts between calendar dates and day serials by way of a day count from 1970. Both directions
 * shift by kEpoch and treat days before March 1900 as one off, so a change to one needs the
 * matching change in the other. Serial 60 goes one way only: it reads as 29 February 1900, a date
 * DateToSerial refuses.
 */
#include "platform/sheet/DateSerial.h"

#include <cmath>
#include <cstdint>

namespace tarnwick::sheet {

namespace {

bool IsLeap(int32_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int32_t DaysInMonth(int32_t y, int32_t m) {
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days since 1 March: April is month 1 of that count, and (153 + 2) / 5 gives the 31 days of
    // March.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out of the day of the 400-year era, so that dividing by 365 gives the
    // year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    Date date;
    date.year = static_cast<int32_t>(yoe + era * 400 + (m <= 2));
    date.month = static_cast<int32_t>(m);
    date.day = static_cast<int32_t>(d);
    return date;
}

// With this epoch 1 March 1900 is day 61 without any correction.
const int64_t kEpoch = DaysFromCivil(1899, 12, 30);
const int64_t kFirstOfMarch1900 = DaysFromCivil(1900, 3, 1);

} // namespace

std::optional<double> DateToSerial(const Date& date) {
    // The month is checked before DaysInMonth uses it as an array index.
    if (date.year < 1900 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysInMonth(date.year, date.month) || date.hour < 0 || date.hour > 23 ||
        date.minute < 0 || date.minute > 59 || date.second < 0 || date.second > 59) {
        return std::nullopt;
    }
    int64_t days = DaysFromCivil(date.year, date.month, date.day);
    // Before March 1900 the count is one less, for the leap day 1900 did not have.
    int64_t serial = days - kEpoch - (days < kFirstOfMarch1900 ? 1 : 0);
    const double seconds = date.hour * 3600.0 + date.minute * 60.0 + date.second;
    return static_cast<double>(serial) + seconds / 86400.0;
}

Date SerialToDate(double serial) {
    // Rounded before the split so that a carry reaches the day: 1.999999 becomes day 2 at 0:00:00,
    // not second 60 of day 1.
    auto totalSeconds = static_cast<int64_t>(std::llround(serial * 86400.0));
    int64_t day = totalSeconds / 86400;
    int64_t seconds = totalSeconds % 86400;
    if (day == 0) {
        // A time of day alone, on the day before day 1 as time-only dates count it.
        return Date{1899,
                    12,
                    30,
                    static_cast<int32_t>(seconds / 3600),
                    static_cast<int32_t>(seconds / 60 % 60),
                    static_cast<int32_t>(seconds % 60)};
    }
    if (day == 60) {
        return Date{1900,
                    2,
                    29,
                    static_cast<int32_t>(seconds / 3600),
                    static_cast<int32_t>(seconds / 60 % 60),
                    static_cast<int32_t>(seconds % 60)};
    }
    if (day < 60) {
        // Undoes the one-day correction: serial 1 becomes 2, and two days after 30 December 1899
        // is 1 January 1900.
        ++day;
    }
    Date date = CivilFromDays(day + kEpoch);
    date.hour = static_cast<int32_t>(seconds / 3600);
    date.minute = static_cast<int32_t>(seconds / 60 % 60);
    date.second = static_cast<int32_t>(seconds % 60);
    return date;
}

} // namespace tarnwick::sheet
