#include "platform/sheet/ColumnFit.h"

#include "platform/sheet/CellStyle.h"
#include "platform/sheet/DateSerial.h"
#include "platform/sheet/Utf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace tarnwick::sheet {

namespace {

constexpr int kGeneralDigits = 15;
// 2^53: from here on a double no longer holds every whole number.
constexpr double kExactWholeNumbers = 9007199254740992.0;

// Advance widths of printable ASCII in the default sans-serif font, in 1/1000 em.
constexpr int kAsciiWidths[95] = {
    278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, // ' '-'/'
    556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, // '0'-'?'
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, // '@'-'O'
    667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, // 'P'-'_'
    333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, // '`'-'o'
    556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,      // 'p'-'~'
};
constexpr double kDigitWidth = 556.0;
constexpr double kDigitPixels = 7.0; // the default font's digit at 96 dots an inch

bool IsZeroWidth(char32_t cp) {
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x200B && cp <= 0x200F) ||
           (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0x1F3FB && cp <= 0x1F3FF) ||
           (cp >= 0xE0100 && cp <= 0xE01EF);
}

// Ideographs, kana, hangul, full-width forms and pictographs take a full em.
bool IsWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x2600 && cp <= 0x27BF) ||
           (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

// Drops the zeros after the decimal point, and the point itself when nothing follows it.
char* Trimmed(char* first, char* last) {
    if (std::find(first, last, '.') == last) {
        return last;
    }
    while (last[-1] == '0') {
        --last;
    }
    return last[-1] == '.' ? last - 1 : last;
}

// 1.23456789012346E+017: the mantissa's zeros trimmed, the exponent of three digits, the widest
// form readers give it.
char* Scientific(double value, char* out) {
    char text[kGeneralTextSize];
    char* const end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                    kGeneralDigits - 1)
                          .ptr;
    char* const e = std::find(text, end, 'e');
    char* const mantissa = out;
    out = Trimmed(mantissa, std::copy(text, e, mantissa));
    *out++ = 'E';
    *out++ = e[1];
    char* const digits = e + 2;
    for (auto count = end - digits; count < 3; ++count) {
        *out++ = '0';
    }
    return std::copy(digits, end, out);
}

char* Fixed(double value, int exponent, char* out) {
    char* end = std::to_chars(out, out + kGeneralTextSize, value, std::chars_format::fixed,
                              std::max(0, kGeneralDigits - 1 - exponent))
                    .ptr;
    return Trimmed(out, end);
}

// Decimals of a fixed format such as 0.00, or none for any other code.
std::optional<int> FixedDecimals(std::string_view code) {
    if (code == "0") {
        return 0;
    }
    if (code.size() < 3 || code.substr(0, 2) != "0." ||
        code.find_first_not_of('0', 2) != std::string_view::npos) {
        return std::nullopt;
    }
    return static_cast<int>(code.size() - 2);
}

} // namespace

char* GeneralNumberChars(double value, char* out) {
    constexpr auto Put = [](std::string_view text, char* at) {
        return std::copy(text.begin(), text.end(), at);
    };
    if (value == 0) {
        return Put("0", out);
    }
    if (!std::isfinite(value)) {
        return Put(std::isnan(value) ? "NaN" : (value < 0 ? "-INF" : "INF"), out);
    }
    const double magnitude = std::fabs(value);
    if (magnitude < kExactWholeNumbers && value == std::trunc(value)) {
        return std::to_chars(out, out + kGeneralTextSize, static_cast<int64_t>(value)).ptr;
    }
    const int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
    if (magnitude >= 1e-4 && magnitude < 1e15) {
        return Fixed(value, exponent, out);
    }
    char* end = Scientific(value, out);
    if (magnitude < 1e-4 && exponent >= -9) {
        char fixed[kGeneralTextSize];
        char* fixedEnd = Fixed(value, exponent, fixed);
        if (fixedEnd - fixed > end - out) {
            return std::copy(fixed, fixedEnd, out);
        }
    }
    return end;
}

std::string GeneralNumberText(double value) {
    char text[kGeneralTextSize];
    return std::string(text, GeneralNumberChars(value, text));
}

std::string DateText(const Date& date) {
    char buffer[64];
    if (date.hour == 0 && date.minute == 0 && date.second == 0) {
        std::snprintf(buffer, sizeof buffer, "%d/%d/%04d", date.month, date.day, date.year);
    } else {
        std::snprintf(buffer, sizeof buffer, "%d/%d/%04d %d:%02d", date.month, date.day, date.year,
                      date.hour, date.minute);
    }
    return buffer;
}

std::string TimeText(const Date& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d", date.hour, date.minute, date.second);
    return buffer;
}

namespace {

// Dates and fixed decimals, or none where the code shows the number as General does.
std::optional<std::string> ShownInItsFormat(double value, std::string_view formatCode) {
    if (IsDateFormat(formatCode) && value >= 0 && value < 2958466) {
        const Date date = SerialToDate(value);
        return formatCode == kTimeFormat ? TimeText(date) : DateText(date);
    }
    if (auto decimals = FixedDecimals(formatCode)) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.*f", *decimals, value);
        return buffer;
    }
    return std::nullopt;
}

} // namespace

std::string ShownNumberText(double value, std::string_view formatCode) {
    if (auto shown = ShownInItsFormat(value, formatCode)) {
        return std::move(*shown);
    }
    return GeneralNumberText(value);
}

double ShownWidth(std::string_view text, bool bold) {
    return TextWidth(text, bold);
}

double ShownWidth(double number, std::string_view formatCode, bool bold) {
    if (auto shown = ShownInItsFormat(number, formatCode)) {
        return TextWidth(*shown, bold);
    }
    char text[kGeneralTextSize];
    return TextWidth(std::string_view(text, GeneralNumberChars(number, text)), bold);
}

double TextWidth(std::string_view utf8, bool bold) {
    double em = 0;
    // Numbers and most texts are ASCII: no decoding for them.
    std::size_t i = 0;
    for (; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x7F) {
            break;
        }
        em += c >= 0x20 ? kAsciiWidths[c - 0x20] : 0;
    }
    ForEachCodePoint(utf8.substr(i), [&](char32_t cp) {
        if (cp >= 0x20 && cp < 0x7F) {
            em += kAsciiWidths[cp - 0x20];
        } else if (IsZeroWidth(cp) || cp < 0x20) {
        } else if (IsWide(cp)) {
            em += 1000;
        } else {
            em += 600;
        }
    });
    return em / kDigitWidth * (bold ? 1.08 : 1.0);
}

double FittedColumnWidth(double textWidth) {
    // Whole pixels at a seven-pixel digit, one spare; the cell margins are not part of the width.
    const double pixels = std::ceil(textWidth * kDigitPixels) + 1;
    return std::min(pixels / kDigitPixels, kMaxColumnWidth);
}

uint16_t Biff8ColumnWidth(double width) {
    // As stored, the width includes the five pixels of cell margins, in 1/256 of a digit.
    const double pixels =
        width < 1 ? width * (kDigitPixels + 5) : std::round(width * kDigitPixels) + 5;
    return static_cast<uint16_t>(std::min(65535.0, std::floor(pixels / kDigitPixels * 256.0)));
}

} // namespace tarnwick::sheet
