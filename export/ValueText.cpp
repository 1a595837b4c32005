#include "export/ValueText.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace tarnwick {

namespace {

// The significant digits of a rounded number, trailing zeros dropped, and its decimal exponent:
// d.ddd × 10^exponent. The digits point into the caller's buffer.
struct Decimal {
    const char* digits = nullptr;
    int count = 0;
    int exponent = 0;
    bool negative = false;
};

using Wide = unsigned __int128;

constexpr int kMaxScale = 22; // 10^22 × a 53-bit mantissa still fits in 128 bits

constexpr std::array<Wide, kMaxScale + 1> kPowersOfTen = [] {
    std::array<Wide, kMaxScale + 1> powers{};
    Wide power = 1;
    for (Wide& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

// The magnitude rounded to `significant` digits, ties to even, in integer arithmetic: a normal
// double is mantissa / 2^shift, so mantissa × 10^scale / 2^shift is exact in 128 bits and its
// integer part and remainder settle the rounding. False where the scale or shift falls outside
// what 128 bits hold (tiny, huge and subnormal values), which the exact conversion takes.
bool RoundInIntegers(double magnitude, int significant, uint64_t& digits, int& exponent) {
    const auto bits = std::bit_cast<uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> 52);
    if (biased == 0) {
        return false;
    }
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int shift = 1075 - biased;
    if (shift < 1 || shift > 127) {
        return false;
    }
    // floor(log10(2^(biased - 1023))): the decimal exponent or one less.
    int decimalExponent = ((biased - 1023) * 78913) >> 18;
    const Wide limit = kPowersOfTen[static_cast<size_t>(significant)];
    Wide product = 0;
    Wide whole = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int scale = significant - 1 - decimalExponent;
        if (scale < 0 || scale > kMaxScale) {
            return false;
        }
        product = mantissa * kPowersOfTen[static_cast<size_t>(scale)];
        whole = product >> shift;
        if (whole < limit) {
            break;
        }
        ++decimalExponent;
    }
    const Wide remainder = product & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    if (remainder > half || (remainder == half && (whole & 1) != 0)) {
        ++whole;
    }
    if (whole == limit) {
        whole = kPowersOfTen[static_cast<size_t>(significant - 1)];
        ++decimalExponent;
    }
    digits = static_cast<uint64_t>(whole);
    exponent = decimalExponent;
    return true;
}

// Rounds the exact value to `significant` digits (at most 15, so that the digits fit 64 bits).
// to_chars' shortest form would search for the fewest digits only for us to round them away;
// its exponent form with a precision rounds exactly too but costs more than the integer path.
// Trailing zeros are dropped so that the exponent-range test sees the rounded value.
Decimal RoundToDigits(double value, int significant, char (&buffer)[40]) {
    Decimal d;
    d.negative = std::signbit(value);
    uint64_t digits = 0;
    if (RoundInIntegers(std::fabs(value), significant, digits, d.exponent)) {
        std::to_chars(buffer, buffer + sizeof buffer, digits);
        d.digits = buffer;
    } else {
        // "[-]d.ddd…de±XX[X]" with exactly `significant` digits; both callers ask for several,
        // so there is a point, and "d.ddd" becomes "dddd" one place on.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                          std::chars_format::scientific, significant - 1);
        buffer[1] = buffer[0];
        d.digits = buffer + 1;
        const char* power = buffer + significant + 1;
        int exponent = 0;
        for (const char* p = power + 2; p != result.ptr; ++p) {
            exponent = exponent * 10 + (*p - '0');
        }
        d.exponent = power[1] == '-' ? -exponent : exponent;
    }
    int count = significant;
    while (count > 1 && d.digits[count - 1] == '0') {
        --count;
    }
    d.count = count;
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
    char digits[40] = {}; // zeroed: the compiler cannot tell that to_chars fills it
    const Decimal d = RoundToDigits(value, significant, digits);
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
    char power[8];
    const auto result = std::to_chars(power, power + sizeof power, exponent);
    text.Put(power, static_cast<int>(result.ptr - power));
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
