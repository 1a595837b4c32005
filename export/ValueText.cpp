#include "export/ValueText.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace tarnwick {

namespace {

using Wide = unsigned __int128;

constexpr int kMaxScale = 22; // 10^22 × a 53-bit mantissa still fits in 128 bits

template <class T, size_t N> constexpr std::array<T, N> PowersOfTen() {
    std::array<T, N> powers{};
    T power = 1;
    for (T& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}

constexpr auto kWidePowersOfTen = PowersOfTen<Wide, kMaxScale + 1>();
constexpr auto kPowersOfTen = PowersOfTen<uint64_t, 20>();

// "00" to "99", so that digits go two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

int DigitCount(uint64_t value) {
    // bit_width × log10(2) is the count or one less; zero has one digit, as one has.
    const uint64_t atLeastOne = value | 1;
    const int estimate = (std::bit_width(atLeastOne) * 1233) >> 12;
    return estimate + (atLeastOne >= kPowersOfTen[static_cast<size_t>(estimate)] ? 1 : 0);
}

// Builds a text in a local buffer and appends it once: values are most of what the writers
// write, millions of them. Callers keep within the capacity, flushing where a text can be long.
class TextBuffer {
public:
    static constexpr int kCapacity = 128;

    void Put(char c) { text_[length_++] = c; }
    void Put(std::string_view text) {
        for (const char c : text) {
            text_[length_++] = c;
        }
    }
    void Zeros(int count) {
        for (int i = 0; i < count; ++i) {
            text_[length_++] = '0';
        }
    }
    // The `count` lowest decimal digits of the value, leading zeros included.
    void Digits(uint64_t value, int count) {
        char* last = text_ + length_ + count;
        length_ += count;
        for (; count >= 2; count -= 2) {
            const auto pair = static_cast<size_t>(value % 100) * 2;
            value /= 100;
            last -= 2;
            last[0] = kDigitPairs[pair];
            last[1] = kDigitPairs[pair + 1];
        }
        if (count == 1) {
            last[-1] = static_cast<char>('0' + value % 10);
        }
    }
    void Integer(int64_t value) {
        auto magnitude = static_cast<uint64_t>(value);
        if (value < 0) {
            Put('-');
            magnitude = 0 - magnitude;
        }
        Digits(magnitude, DigitCount(magnitude));
    }
    // Zeros before a non-negative value up to the width; a negative value as it is.
    void Padded(int32_t value, int width) {
        // A date's usual pieces: a day, a month, an hour in one pair of digits, a year in two.
        if (width == 2 && value >= 0 && value < 100) {
            Pair(static_cast<uint32_t>(value));
            return;
        }
        if (width == 4 && value >= 1000 && value < 10000) {
            Pair(static_cast<uint32_t>(value) / 100);
            Pair(static_cast<uint32_t>(value) % 100);
            return;
        }
        if (value < 0) {
            Integer(value);
            return;
        }
        const auto magnitude = static_cast<uint64_t>(value);
        const int count = DigitCount(magnitude);
        Digits(magnitude, count < width ? width : count);
    }
    int Room() const { return kCapacity - length_; }
    void Pair(uint32_t value) {
        text_[length_] = kDigitPairs[2 * value];
        text_[length_ + 1] = kDigitPairs[2 * value + 1];
        length_ += 2;
    }
    void AppendTo(std::string& out) {
        out.append(text_, static_cast<size_t>(length_));
        length_ = 0;
    }

private:
    char text_[kCapacity];
    int length_ = 0;
};

// A number rounded to its significant digits, trailing zeros dropped: digits × 10^(exponent -
// count + 1), so d.ddd × 10^exponent with `count` digits d.
struct Decimal {
    uint64_t digits = 0;
    int count = 0;
    int exponent = 0;
};

// The magnitude rounded to `significant` digits, ties to even, in integer arithmetic: a normal
// double is mantissa / 2^shift, so mantissa × 10^scale / 2^shift is exact in 128 bits and its
// integer part and remainder settle the rounding. False where the scale or shift falls outside
// what 128 bits hold (tiny, huge and subnormal values), which the exact conversion takes.
bool RoundInIntegers(double magnitude, int significant, Decimal& d) {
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
    const Wide limit = kWidePowersOfTen[static_cast<size_t>(significant)];
    Wide product = 0;
    Wide whole = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int scale = significant - 1 - decimalExponent;
        if (scale < 0 || scale > kMaxScale) {
            return false;
        }
        product = mantissa * kWidePowersOfTen[static_cast<size_t>(scale)];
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
        whole = kWidePowersOfTen[static_cast<size_t>(significant - 1)];
        ++decimalExponent;
    }
    d.digits = static_cast<uint64_t>(whole);
    d.exponent = decimalExponent;
    return true;
}

// to_chars' exponent form with a precision rounds the exact value, ties to even, as printf does:
// "d.ddd…de±XX[X]" with exactly `significant` digits (several, so there is a point).
void RoundByConversion(double magnitude, int significant, Decimal& d) {
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific, significant - 1);
    uint64_t digits = static_cast<uint64_t>(buffer[0] - '0');
    for (int i = 2; i <= significant; ++i) {
        digits = digits * 10 + static_cast<uint64_t>(buffer[i] - '0');
    }
    const char* power = buffer + significant + 1;
    int exponent = 0;
    for (const char* p = power + 2; p != result.ptr; ++p) {
        exponent = exponent * 10 + (*p - '0');
    }
    d.digits = digits;
    d.exponent = power[1] == '-' ? -exponent : exponent;
}

template <uint64_t Power> void StripZeros(Decimal& d, int zeros) {
    if (d.digits % Power == 0) {
        d.digits /= Power;
        d.count -= zeros;
    }
}

// Rounds the exact magnitude to `significant` digits (at most 15, so that they fit 64 bits).
// to_chars' shortest form would search for the fewest digits only for us to round them away.
// Trailing zeros are dropped so that the exponent-range test sees the rounded value.
Decimal RoundToDigits(double magnitude, int significant) {
    Decimal d;
    if (!RoundInIntegers(magnitude, significant, d)) {
        RoundByConversion(magnitude, significant, d);
    }
    d.count = significant;
    // Short decimals (12.5, 3) leave up to 14 zeros: drop 8, 4, 2 and 1 of them, as many as
    // there are, rather than one at a time. The digits are never zero, so some digit stays.
    if (d.digits % 10 == 0) {
        StripZeros<100000000>(d, 8);
        StripZeros<10000>(d, 4);
        StripZeros<100>(d, 2);
        StripZeros<10>(d, 1);
    }
    return d;
}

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
    const Decimal d = RoundToDigits(std::fabs(value), significant);
    // Sign, 15 digits, up to 20 zeros, an exponent and two separators of up to 16 bytes fit.
    TextBuffer text;
    if (value < 0) {
        text.Put('-');
    }
    if (d.exponent >= -5 && d.exponent < plainExponentLimit) {
        if (d.exponent < 0) {
            text.Put('0');
            text.Put(separator);
            text.Zeros(-d.exponent - 1);
            text.Digits(d.digits, d.count);
        } else if (const int integerDigits = d.exponent + 1; d.count <= integerDigits) {
            text.Digits(d.digits, d.count);
            text.Zeros(integerDigits - d.count);
        } else {
            const int fractionDigits = d.count - integerDigits;
            const uint64_t scale = kPowersOfTen[static_cast<size_t>(fractionDigits)];
            text.Digits(d.digits / scale, integerDigits);
            text.Put(separator);
            text.Digits(d.digits % scale, fractionDigits);
        }
        text.AppendTo(out);
        return;
    }
    const uint64_t scale = kPowersOfTen[static_cast<size_t>(d.count - 1)];
    text.Digits(d.digits / scale, 1);
    if (d.count > 1) {
        text.Put(separator);
        text.Digits(d.digits % scale, d.count - 1);
    }
    text.Put('E');
    text.Put(d.exponent < 0 ? '-' : '+');
    const auto exponent = static_cast<uint64_t>(d.exponent < 0 ? -d.exponent : d.exponent);
    text.Digits(exponent, exponent < 10 ? 2 : DigitCount(exponent));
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
void PutDateFormatted(TextBuffer& text, std::string& out, const Date& date,
                      std::string_view format) {
    // A directive writes at most a sign and ten digits; a short format fits whole, and the room
    // is looked at once.
    constexpr int kLongestPiece = 12;
    const bool fits = format.size() * kLongestPiece <= static_cast<size_t>(text.Room());
    for (size_t i = 0; i < format.size(); ++i) {
        if (!fits && text.Room() < kLongestPiece) {
            text.AppendTo(out);
        }
        if (format[i] != '%' || i + 1 == format.size()) {
            text.Put(format[i]);
            continue;
        }
        const char directive = format[++i];
        switch (directive) {
        case 'd':
            text.Padded(date.day, 2);
            break;
        case 'm':
            text.Padded(date.month, 2);
            break;
        case 'Y':
            text.Padded(date.year, 4);
            break;
        case 'y':
            text.Padded((date.year % 100 + 100) % 100, 2);
            break;
        case 'H':
            text.Padded(date.hour, 2);
            break;
        case 'M':
            text.Padded(date.minute, 2);
            break;
        case 'S':
            text.Padded(date.second, 2);
            break;
        case 'I':
            text.Padded(date.hour % 12 == 0 ? 12 : date.hour % 12, 2);
            break;
        case 'p':
            text.Put(date.hour < 12 ? "AM" : "PM");
            break;
        case '%':
            text.Put('%');
            break;
        default:
            text.Put('%');
            text.Put(directive);
            break;
        }
    }
}

void AppendDateText(std::string& out, const Date& date, const RegionalSettings& settings) {
    // The zero date stands for a time of day alone, so it keeps its time even at midnight.
    const bool showDate = !IsZeroDate(date);
    const bool showTime = !showDate || !IsMidnight(date);
    TextBuffer text;
    if (showDate) {
        PutDateFormatted(text, out, date, settings.shortDateFormat);
    }
    if (showDate && showTime) {
        text.Put(' ');
    }
    if (showTime) {
        PutDateFormatted(text, out, date, settings.longTimeFormat);
    }
    text.AppendTo(out);
}

void AppendInteger(std::string& out, int64_t value) {
    TextBuffer text;
    text.Integer(value);
    text.AppendTo(out);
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

void AppendIntegerText(std::string& out, int64_t value) {
    AppendInteger(out, value);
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
