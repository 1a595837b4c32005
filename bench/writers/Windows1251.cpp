/*
 * Escapes UTF-8 text for an XML attribute and converts it to windows-1251 as it goes.
 * PutXmlAttribute1251 replaces markup and control characters first, copies other ASCII as it is,
 * and decodes the rest to code points. ByteTable turns a code point into its byte, and a result of
 * 0 selects a decimal reference instead.
 */
#include "bench/writers/Windows1251.h"

#include <array>
#include <cstdint>

namespace tarnwick::bench {
namespace {

// The characters of bytes 0x80 to 0xFF; U+FFFD marks the one byte without a character.
constexpr char16_t kUpperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Every character of the upper half lies below this.
constexpr char32_t kTableEnd = 0x2200;

// Byte of each code point below kTableEnd, 0 where the code page has none.
const std::array<uint8_t, kTableEnd>& ByteTable() {
    // Built on the first call and shared by later ones.
    static const std::array<uint8_t, kTableEnd> table = [] {
        std::array<uint8_t, kTableEnd> t{};
        for (char32_t c = 0; c < 0x80; ++c) {
            t[c] = static_cast<uint8_t>(c);
        }
        for (int b = 0; b < 128; ++b) {
            // The marker 0xFFFD lies past the end of the table and must not be used as an index.
            if (kUpperHalf[b] != 0xFFFD) {
                t[kUpperHalf[b]] = static_cast<uint8_t>(0x80 + b);
            }
        }
        return t;
    }();
    return table;
}

char32_t Decode(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits: 5, 4 or 3 of
    // them for 1, 2 or 3 trailing bytes. For E2 84 96 the steps are 0x2, 0x84, 0x2116. The
    // caller's i ends up past the whole character.
    int trailing = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t cp = lead & (0x3F >> trailing);
    for (; trailing > 0 && i < text.size(); --trailing) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return cp;
}

} // namespace

void PutXmlAttribute1251(OutputBuffer& out, std::string_view utf8) {
    const auto& table = ByteTable();
    for (size_t i = 0; i < utf8.size();) {
        const char c = utf8[i];
        // Bytes of a multi-byte character are 0x80 or above and match no case here. Tab and line
        // ends become references because an XML parser would turn them into spaces in an
        // attribute. Each continue goes on with the for loop.
        switch (c) {
        case '&':
            out.Put("&amp;");
            ++i;
            continue;
        case '<':
            out.Put("&lt;");
            ++i;
            continue;
        case '>':
            out.Put("&gt;");
            ++i;
            continue;
        case '"':
            out.Put("&quot;");
            ++i;
            continue;
        case '\t':
            out.Put("&#9;");
            ++i;
            continue;
        case '\n':
            out.Put("&#10;");
            ++i;
            continue;
        case '\r':
            out.Put("&#13;");
            ++i;
            continue;
        default:
            break;
        }
        if (static_cast<unsigned char>(c) < 0x80) {
            out.Put(c);
            ++i;
            continue;
        }
        const char32_t cp = Decode(utf8, i);
        // U+2116 is entry 57 of the upper half, so it becomes byte 0xB9; U+00FC has no entry and
        // is written as &#252;.
        const uint8_t byte = cp < kTableEnd ? table[cp] : 0;
        if (byte != 0) {
            out.Put(static_cast<char>(byte));
        } else {
            out.Put("&#");
            out.PutInteger(static_cast<int32_t>(cp));
            out.Put(';');
        }
    }
}

} // namespace tarnwick::bench
