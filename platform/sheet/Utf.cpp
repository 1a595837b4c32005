/*
 * Checks, repairs, measures and converts UTF-8 text. Checking and repair step through the text
 * with the same test of the sequence at a position, so text passes the check exactly when repair
 * would leave it alone. The length and the UTF-16 form do no checking of their own, so doubtful
 * text has to be repaired first.
 */
#include "platform/sheet/Utf.h"

namespace tarnwick::sheet {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the valid sequence at text[i], or 0 when it is invalid (overlong forms, surrogates
// and code points past U+10FFFF included).
std::size_t ValidSequenceLength(std::string_view text, std::size_t i) {
    const auto c0 = static_cast<unsigned char>(text[i]);
    if (c0 < 0x80) {
        return 1;
    }
    std::size_t count = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        count = 2;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        count = 3;
        // After E0 the second byte starts at A0, as a lower one would be an overlong form of a
        // code point below U+0800; after ED it stops at 9F, just short of the surrogates at
        // U+D800.
        low = c0 == 0xE0 ? 0xA0 : 0x80;
        high = c0 == 0xED ? 0x9F : 0xBF;
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        count = 4;
        // F0 90 begins at U+10000 and F4 8F ends at U+10FFFF.
        low = c0 == 0xF0 ? 0x90 : 0x80;
        high = c0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (i + count > text.size()) {
        return 0;
    }
    const auto c1 = static_cast<unsigned char>(text[i + 1]);
    if (c1 < low || c1 > high) {
        return 0;
    }
    for (std::size_t k = 2; k < count; ++k) {
        if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) {
            return 0;
        }
    }
    return count;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = ValidSequenceLength(text, i);
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

std::string RepairUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = ValidSequenceLength(text, i);
        if (n == 0) {
            // One mark for each bad byte, not for each broken sequence: E2 82 at the end of the
            // text gives two.
            out += kReplacement;
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t length = 0;
    for (char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (!IsContinuation(b)) {
            // Only lead bytes count; F0 and above open a four-byte sequence, which takes a
            // surrogate pair.
            length += b >= 0xF0 ? 2 : 1;
        }
    }
    return length;
}

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    ForEachCodePoint(utf8, [&](char32_t cp) {
        if (cp >= 0x10000) {
            // U+1F600 leaves F600, which splits into 3D and 200 and gives D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    });
    return out;
}

} // namespace tarnwick::sheet
