/*
 * Walks the text once, appending each character's upper-case form to a new string. Letters a to z
 * are shifted directly; other characters are decoded, looked up among the one-to-one mappings,
 * then among those that give several characters, and copied when neither table has them. Every
 * pass moves forward by at least one byte, so malformed input cannot stall the loop.
 */
#include "platform/UpperCase.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tarnwick {

namespace {

#include "platform/UpperCaseTable.inc"

// The character at i and its length in bytes; length 0 when the bytes there are not UTF-8 (a
// stray or missing continuation, an overlong form, a surrogate, beyond U+10FFFF).
std::pair<char32_t, size_t> Decode(std::string_view text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80         ? 1
                    : (lead >> 5) == 6  ? 2
                    : (lead >> 4) == 14 ? 3
                    : (lead >> 3) == 30 ? 4
                                        : 0;
    if (length == 0 || i + length > text.size()) {
        return {0, 0};
    }
    // Strips the length marker from the lead byte; each continuation byte then adds six bits. For
    // C3 A4, C3 & 1F is 3, and 3 << 6 | 24 gives U+00E4.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return {0, 0};
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Indexed by length: the least code point that needs that many bytes. C0 80 decodes to 0,
    // below 0x80, and is refused.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
        return {0, 0};
    }
    return {cp, length};
}

} // namespace

std::string UnicodeUpperCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char c = utf8[i];
        if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
            ++i;
            continue;
        }
        const auto [cp, length] = Decode(utf8, i);
        // Only one byte is passed over, so that a valid character right after a broken sequence is
        // still recognised.
        if (length == 0) {
            out += c;
            ++i;
            continue;
        }
        i += length;
        // The binary search needs the table sorted by code point, as does the one below.
        const auto single =
            std::lower_bound(std::begin(kSingleUpper), std::end(kSingleUpper), cp,
                             [](const auto& entry, char32_t key) { return entry.first < key; });
        if (single != std::end(kSingleUpper) && single->first == cp) {
            AppendUtf8(out, single->second);
            continue;
        }
        const auto several =
            std::lower_bound(std::begin(kSeveralUpper), std::end(kSeveralUpper), cp,
                             [](const auto& entry, char32_t key) { return entry.first < key; });
        if (several != std::end(kSeveralUpper) && several->first == cp) {
            for (const char32_t part : several->second) {
                // Zero marks an unused place in the entry.
                if (part != 0) {
                    AppendUtf8(out, part);
                }
            }
            continue;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

} // namespace tarnwick
