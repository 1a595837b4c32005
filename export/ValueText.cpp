#include "export/ValueText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace tarnwick {

namespace {

// The significant digits of a rounded number and its decimal exponent: d.ddd × 10^exponent.
struct Decimal {
    char digits[24];
    int count = 0;
    int exponent = 0;
    bool negative = false;
};

// Reads to_chars' scientific form, "[-]d[.ddd]e±XX".
Decimal ParseScientific(const char* first, const char* last) {
    Decimal decimal;
    const char* p = first;
    if (*p == '-') {
        decimal.negative = true;
        ++p;
    }
    for (; p != last && *p != 'e'; ++p) {
        if (*p != '.') {
            decimal.digits[decimal.count++] = *p;
        }
    }
    ++p; // 'e'
    const bool negativeExponent = *p++ == '-';
    for (; p != last; ++p) {
        decimal.exponent = decimal.exponent * 10 + (*p - '0');
    }
    if (negativeExponent) {
        decimal.exponent = -decimal.exponent;
    }
    return decimal;
}

// Rounds the exact value to `significant` digits (at most 15, which a double always carries).
// Rounding the shortest form that reads back as the value gives the same digits: no other number
// of as many digits or fewer lies nearer the value. The one exception is a shortest form whose
// dropped part is exactly one half; there the exact, slower conversion decides. Trailing zeros
// are dropped so that the exponent-range test sees the rounded value. Subnormals carry fewer
// digits than that argument needs, so they take the exact conversion too.
Decimal RoundToDigits(double value, int significant) {
    char buffer[48];
    char* const end = buffer + sizeof buffer;
    auto result = std::to_chars(buffer, end, value, std::chars_format::scientific);
    Decimal d = ParseScientific(buffer, result.ptr);
    if ((d.count == significant + 1 && d.digits[significant] == '5') ||
        std::fabs(value) < std::numeric_limits<double>::min()) {
        result = std::to_chars(buffer, end, value, std::chars_format::scientific, significant - 1);
        d = ParseScientific(buffer, result.ptr);
    } else if (d.count > significant) {
        const bool up = d.digits[significant] >= '5';
        d.count = significant;
        if (up) {
            int k = significant - 1;
            for (; k >= 0 && d.digits[k] == '9'; --k) {
                d.digits[k] = '0';
            }
            if (k < 0) {
                d.digits[0] = '1';
                ++d.exponent;
            } else {
                ++d.digits[k];
            }
        }
    }
    while (d.count > 1 && d.digits[d.count - 1] == '0') {
        --d.count;
    }
    return d;
}

void AppendInteger(std::string& out, int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendPadded(std::string& out, int32_t value, int width) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const auto length = static_cast<int>(result.ptr - buffer);
    if (value >= 0 && length < width) {
        out.append(static_cast<size_t>(width - length), '0');
    }
    out.append(buffer, result.ptr);
}

// Builds the text in a local buffer and appends it once: numbers are most of what the writers
// write, millions of them.
class NumberBuffer {
public:
    void Put(char c) { text_[length_++] = c; }
    void Put(const char* first, int count) {
        for (int i = 0; i < count; ++i) {
            text_[length_++] = first[i];
        }
    }
    void Zeros(int count) {
        for (int i = 0; i < count; ++i) {
            text_[length_++] = '0';
        }
    }
    void Put(std::string_view text) { Put(text.data(), static_cast<int>(text.size())); }
    void AppendTo(std::string& out) const { out.append(text_, static_cast<size_t>(length_)); }

private:
    // Sign, 15 digits, up to 20 zeros, an exponent and two separators of up to 16 bytes fit.
    char text_[96];
    int length_ = 0;
};

void AppendNumber(std::string& out, double value, int significant, int plainExponentLimit,
                  std::string_view separator) {
    if (!std::isfinite(value)) {
        return;
    }
    if (value == 0) {
        out += '0'; // also for -0
        return;
    }
    if (separator.size() > 16) {
        separator = separator.substr(0, 16);
    }
    const Decimal d = RoundToDigits(value, significant);
    NumberBuffer text;
    if (d.negative) {
        text.Put('-');
    }
    if (d.exponent >= -5 && d.exponent < plainExponentLimit) {
        if (d.exponent < 0) {
            text.Put('0');
            text.Put(separator);
            text.Zeros(-d.exponent - 1);
            text.Put(d.digits, d.count);
        } else if (const int integerDigits = d.exponent + 1; d.count <= integerDigits) {
            text.Put(d.digits, d.count);
            text.Zeros(integerDigits - d.count);
        } else {
            text.Put(d.digits, integerDigits);
            text.Put(separator);
            text.Put(d.digits + integerDigits, d.count - integerDigits);
        }
        text.AppendTo(out);
        return;
    }
    text.Put(d.digits[0]);
    if (d.count > 1) {
        text.Put(separator);
        text.Put(d.digits + 1, d.count - 1);
    }
    text.Put('E');
    text.Put(d.exponent < 0 ? '-' : '+');
    const int exponent = d.exponent < 0 ? -d.exponent : d.exponent;
    if (exponent < 10) {
        text.Put('0');
    }
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, exponent);
    text.Put(digits, static_cast<int>(result.ptr - digits));
    text.AppendTo(out);
}

bool IsZeroDate(const Date& date) {
    return date.year == 1899 && date.month == 12 && date.day == 30;
}

bool IsMidnight(const Date& date) {
    return date.hour == 0 && date.minute == 0 && date.second == 0;
}

// The strftime directives regional formats use, done by hand: the process locale is not the
// user's, and only the C locales are installed anyway. Unknown directives stay as written.
void AppendDateFormatted(std::string& out, const Date& date, std::string_view format) {
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        const char directive = format[++i];
        switch (directive) {
        case 'd':
            AppendPadded(out, date.day, 2);
            break;
        case 'm':
            AppendPadded(out, date.month, 2);
            break;
        case 'Y':
            AppendPadded(out, date.year, 4);
            break;
        case 'y':
            AppendPadded(out, (date.year % 100 + 100) % 100, 2);
            break;
        case 'H':
            AppendPadded(out, date.hour, 2);
            break;
        case 'M':
            AppendPadded(out, date.minute, 2);
            break;
        case 'S':
            AppendPadded(out, date.second, 2);
            break;
        case 'I':
            AppendPadded(out, date.hour % 12 == 0 ? 12 : date.hour % 12, 2);
            break;
        case 'p':
            out += date.hour < 12 ? "AM" : "PM";
            break;
        case '%':
            out += '%';
            break;
        default:
            out += '%';
            out += directive;
            break;
        }
    }
}

void AppendDateText(std::string& out, const Date& date, const RegionalSettings& settings) {
    // The zero date stands for a time of day alone, so it keeps its time even at midnight.
    const bool showDate = !IsZeroDate(date);
    const bool showTime = !showDate || !IsMidnight(date);
    if (showDate) {
        AppendDateFormatted(out, date, settings.shortDateFormat);
    }
    if (showDate && showTime) {
        out += ' ';
    }
    if (showTime) {
        AppendDateFormatted(out, date, settings.longTimeFormat);
    }
}

} // namespace

void AppendNumberText(std::string& out, double value, std::string_view decimalSeparator) {
    AppendNumber(out, value, 15, 15, decimalSeparator);
}

void AppendNumberText(std::string& out, float value, std::string_view decimalSeparator) {
    // The widening is exact, and the rounding below works on the exact value.
    AppendNumber(out, static_cast<double>(value), 7, 7, decimalSeparator);
}

std::string NumberText(double value, std::string_view decimalSeparator) {
    std::string out;
    AppendNumberText(out, value, decimalSeparator);
    return out;
}

std::string NumberText(float value, std::string_view decimalSeparator) {
    std::string out;
    AppendNumberText(out, value, decimalSeparator);
    return out;
}

void AppendMeasureText(std::string& out, double value) {
    AppendNumberText(out, value, ".");
}

std::string MeasureText(double value) {
    std::string out;
    AppendMeasureText(out, value);
    return out;
}

void AppendValueText(std::string& out, const FieldValue& value, const RegionalSettings& settings) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, Null>) {
                // Null has no text.
            } else if constexpr (std::is_same_v<V, std::string>) {
                out += v;
            } else if constexpr (std::is_same_v<V, Date>) {
                AppendDateText(out, v, settings);
            } else if constexpr (std::is_floating_point_v<V>) {
                AppendNumberText(out, v, settings.decimalSeparator);
            } else {
                AppendInteger(out, v);
            }
        },
        value);
}

std::string ValueText(const FieldValue& value, const RegionalSettings& settings) {
    std::string out;
    AppendValueText(out, value, settings);
    return out;
}

} // namespace tarnwick
