#include "export/XmlText.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_set>

namespace tarnwick {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;
constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Decodes the character at text[i] and moves i past it. An ill-formed sequence gives kInvalid
// and is skipped by its maximal subpart, so one broken character costs one U+FFFD. Encoded
// surrogates (ED A0..BF ..) are decoded as such, one unit each, for the caller to reject.
char32_t DecodeNext(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    int trailing = 0;
    char32_t cp = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        cp = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        cp = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return kInvalid;
    }
    for (int k = 0; k < trailing; ++k) {
        if (i == text.size()) {
            return kInvalid;
        }
        const auto next = static_cast<unsigned char>(text[i]);
        if (next < low || next > high) {
            return kInvalid;
        }
        low = 0x80;
        high = 0xBF;
        cp = (cp << 6) | (next & 0x3F);
        ++i;
    }
    return cp;
}

bool IsSurrogate(char32_t cp) {
    return cp >= 0xD800 && cp <= 0xDFFF;
}

// The Char production of XML 1.0.
bool IsXmlChar(char32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// NameStartChar of XML 1.0 fifth edition, without the colon.
bool IsNameStartChar(char32_t cp) {
    return (cp >= 'A' && cp <= 'Z') || cp == '_' || (cp >= 'a' && cp <= 'z') ||
           (cp >= 0xC0 && cp <= 0xD6) || (cp >= 0xD8 && cp <= 0xF6) ||
           (cp >= 0xF8 && cp <= 0x2FF) || (cp >= 0x370 && cp <= 0x37D) ||
           (cp >= 0x37F && cp <= 0x1FFF) || (cp >= 0x200C && cp <= 0x200D) ||
           (cp >= 0x2070 && cp <= 0x218F) || (cp >= 0x2C00 && cp <= 0x2FEF) ||
           (cp >= 0x3001 && cp <= 0xD7FF) || (cp >= 0xF900 && cp <= 0xFDCF) ||
           (cp >= 0xFDF0 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0xEFFFF);
}

bool IsNameChar(char32_t cp) {
    return IsNameStartChar(cp) || cp == '-' || cp == '.' || (cp >= '0' && cp <= '9') ||
           cp == 0xB7 || (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x203F && cp <= 0x2040);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int HexValue(char c) {
    return c <= '9' ? c - '0' : c <= 'F' ? c - 'A' + 10 : c - 'a' + 10;
}

void AppendNameEscape(std::string& out, char32_t cp) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    const int digits = cp > 0xFFFF ? 8 : 4;
    out += "_x";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kHex[(cp >> shift) & 0xF];
    }
    out += '_';
}

// Whether name[i..] would be read back as the rest of an escape after a "_". Four hex digits
// are enough to say so: whatever follows them, an escape of our own starts with "_", which is
// no hex digit, so this test also guards the eight-digit form.
bool LooksLikeEscapeRest(std::string_view name, size_t i) {
    if (name.size() - i < 5 || name[i] != 'x') {
        return false;
    }
    for (size_t k = 1; k <= 4; ++k) {
        if (!IsHexDigit(name[i + k])) {
            return false;
        }
    }
    return true;
}

// Reads _xHHHH_ or _xHHHHHHHH_ at name[i]; gives the character and its length, or kInvalid.
char32_t ReadNameEscape(std::string_view name, size_t i, size_t& length) {
    for (const size_t digits : {size_t{4}, size_t{8}}) {
        if (name.size() - i < digits + 3 || name[i + 1] != 'x' || name[i + digits + 2] != '_') {
            continue;
        }
        char32_t cp = 0;
        bool hex = true;
        for (size_t k = 0; k < digits && hex; ++k) {
            hex = IsHexDigit(name[i + 2 + k]);
            cp = cp << 4 | static_cast<char32_t>(hex ? HexValue(name[i + 2 + k]) : 0);
        }
        if (hex && cp <= 0x10FFFF && !IsSurrogate(cp)) {
            length = digits + 3;
            return cp;
        }
    }
    return kInvalid;
}

// Windows-1251 bytes 0x80..0xFF; 0x98 has no character.
constexpr std::array<char16_t, 128> kWindows1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

// The reverse of the table, by Unicode block: each lookup is one index, not a search.
template <char32_t First, size_t Size> struct ReverseBlock {
    static constexpr char32_t first = First;
    std::array<uint8_t, Size> bytes{};
    constexpr ReverseBlock() {
        for (size_t b = 0; b < kWindows1251.size(); ++b) {
            const char32_t cp = kWindows1251[b];
            if (cp != 0 && cp >= First && cp - First < Size) {
                bytes[cp - First] = static_cast<uint8_t>(0x80 + b);
            }
        }
    }
    constexpr uint8_t operator()(char32_t cp) const {
        return cp >= First && cp - First < Size ? bytes[cp - First] : 0;
    }
};

constexpr ReverseBlock<0x00A0, 0x20> kLatin1Block;
constexpr ReverseBlock<0x0400, 0xA0> kCyrillicBlock;
constexpr ReverseBlock<0x2010, 0x120> kPunctuationBlock;

constexpr uint8_t Windows1251Byte(char32_t cp) {
    if (cp < 0x0400) {
        return kLatin1Block(cp);
    }
    if (cp < 0x2000) {
        return kCyrillicBlock(cp);
    }
    return kPunctuationBlock(cp);
}

constexpr bool EveryCharacterHasItsByte() {
    for (size_t b = 0; b < kWindows1251.size(); ++b) {
        if (kWindows1251[b] != 0 && Windows1251Byte(kWindows1251[b]) != 0x80 + b) {
            return false;
        }
    }
    return true;
}
static_assert(EveryCharacterHasItsByte(), "a windows-1251 character falls outside the blocks");

} // namespace

void AppendXmlEscaped(std::string& out, std::string_view utf8) {
    size_t runStart = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '"') {
            if (c < 0x80) {
                ++i;
                continue;
            }
            const size_t start = i;
            const char32_t cp = DecodeNext(utf8, i);
            if (IsXmlChar(cp)) {
                continue;
            }
            out.append(utf8.substr(runStart, start - runStart));
            out += kReplacementUtf8;
            runStart = i;
            continue;
        }
        out.append(utf8.substr(runStart, i - runStart));
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\t':
            out += "&#9;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += kReplacementUtf8;
            break;
        }
        runStart = ++i;
    }
    out.append(utf8.substr(runStart));
}

std::string XmlName(std::string_view utf8) {
    if (utf8.empty()) {
        return "_";
    }
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t start = i;
        char32_t cp = DecodeNext(utf8, i);
        if (cp == kInvalid || IsSurrogate(cp)) {
            cp = kReplacement;
        }
        // A character reference cannot stand in a name, so what the code page lacks is escaped;
        // so are its letterlike symbols (€ № ™), which readers of the older name rules reject.
        const bool fits = (start == 0 ? IsNameStartChar(cp) : IsNameChar(cp)) &&
                          (cp < 0x80 || (Windows1251Byte(cp) != 0 && cp < 0x2000));
        if (fits && !(cp == '_' && LooksLikeEscapeRest(utf8, i))) {
            out.append(utf8.substr(start, i - start));
        } else {
            AppendNameEscape(out, cp);
        }
    }
    return out;
}

namespace {

// "xmlns" declares a namespace, which would move the element into it; other names beginning
// with "xml" are well-formed, and a parser gives them back as they are.
bool IsReservedByXml(std::string_view name) {
    return name == "xmlns";
}

// The name with its first `count` characters that stand as themselves escaped as well; none when
// it has fewer such characters.
std::optional<std::string> EscapedFurther(std::string_view name, size_t count) {
    std::string out;
    size_t i = 0;
    size_t escaped = 0;
    while (i < name.size()) {
        size_t length = 0;
        if (name[i] == '_' && ReadNameEscape(name, i, length) != kInvalid) {
            out.append(name.substr(i, length));
            i += length;
            continue;
        }
        const size_t start = i;
        const char32_t cp = DecodeNext(name, i);
        if (escaped < count) {
            AppendNameEscape(out, cp);
            ++escaped;
        } else {
            out.append(name.substr(start, i - start));
        }
    }
    if (escaped < count) {
        return std::nullopt;
    }
    return out;
}

} // namespace

std::vector<std::string> XmlAttributeNames(const std::vector<std::string>& fieldNames,
                                           const std::vector<std::string>& taken) {
    std::unordered_set<std::string> used(taken.begin(), taken.end());
    auto free = [&](const std::string& name) {
        return !IsReservedByXml(name) && used.count(name) == 0;
    };
    auto firstFree = [&](const std::string& base) {
        std::optional<std::string> name = base;
        for (size_t count = 1; name && !free(*name); ++count) {
            name = EscapedFurther(base, count);
        }
        return name;
    };
    std::vector<std::string> names;
    names.reserve(fieldNames.size());
    for (const std::string& field : fieldNames) {
        std::optional<std::string> name = firstFree(XmlName(field));
        for (int suffix = 2; !name; ++suffix) {
            name = firstFree(XmlName(field + "_" + std::to_string(suffix)));
        }
        used.insert(*name);
        names.push_back(*name);
    }
    return names;
}

std::string XmlNameDecode(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    size_t i = 0;
    while (i < name.size()) {
        size_t length = 0;
        const char32_t cp = name[i] == '_' ? ReadNameEscape(name, i, length) : kInvalid;
        if (cp == kInvalid) {
            out += name[i++];
            continue;
        }
        AppendUtf8(out, cp);
        i += length;
    }
    return out;
}

namespace {

// Output gathered in a small buffer and appended to the string when it fills, so that a character
// costs a store or a few rather than a string append.
class ChunkedOutput {
public:
    explicit ChunkedOutput(std::string& out) : out_(out) {}
    ChunkedOutput(const ChunkedOutput&) = delete;
    ChunkedOutput& operator=(const ChunkedOutput&) = delete;

    // Where the next character goes, with room for the longest form of one, "&#1114111;".
    char* Room(char* end) {
        if (end > buffer_ + kSize - kLongestCharacter) {
            Finish(end);
            return buffer_;
        }
        return end;
    }
    char* Begin() { return buffer_; }
    void Finish(const char* end) { out_.append(buffer_, static_cast<size_t>(end - buffer_)); }

    static constexpr size_t kSize = 512;
    // No input byte gives more than eight ("&#65533;" for a control or a broken sequence).
    static constexpr size_t kLongestPerByte = 8;

private:
    static constexpr size_t kLongestCharacter = 10;
    std::string& out_;
    char buffer_[kSize];
};

// A character as windows-1251 at p: its byte, or a character reference where the code page
// lacks it. Gives the end.
char* PutCodePageCharacter(char* p, char32_t cp) {
    if (const uint8_t byte = Windows1251Byte(cp); byte != 0) {
        *p++ = static_cast<char>(byte);
        return p;
    }
    *p++ = '&';
    *p++ = '#';
    p = std::to_chars(p, p + 7, static_cast<uint32_t>(cp)).ptr;
    *p++ = ';';
    return p;
}

// What each ASCII byte becomes in an attribute value in windows-1251; empty where it stands as
// itself. A forbidden control is U+FFFD, which the code page lacks.
constexpr std::array<std::string_view, 0x80> kAttributeEscapes = [] {
    std::array<std::string_view, 0x80> escapes{};
    for (size_t c = 0; c < 0x20; ++c) {
        escapes[c] = "&#65533;";
    }
    escapes['\t'] = "&#9;";
    escapes['\n'] = "&#10;";
    escapes['\r'] = "&#13;";
    escapes['&'] = "&amp;";
    escapes['<'] = "&lt;";
    escapes['>'] = "&gt;";
    escapes['"'] = "&quot;";
    return escapes;
}();

// The bytes a run of plain text stops at: those escaped and every byte of a multi-byte or
// invalid sequence.
constexpr std::array<bool, 0x100> kEndsPlainRun = [] {
    std::array<bool, 0x100> ends{};
    for (size_t c = 0; c < ends.size(); ++c) {
        ends[c] = c >= 0x80 || !kAttributeEscapes[c].empty();
    }
    return ends;
}();

// How many of eight bytes, loaded little-endian, come before the first that ends a plain run.
// The tests flag the bytes with the high bit set, below 0x20, " or & (0x26 with bit 2 set), and
// < or > (0x3E with bit 1 set); the lowest flag of each is always a true one, as a borrow runs
// only upwards from a flagged byte.
constexpr size_t PlainBytesOfWord(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighBits = 0x8080808080808080;
    auto zeroBytes = [](uint64_t w) { return (w - kOnes) & ~w & kHighBits; };
    const uint64_t highBit = word & kHighBits;
    const uint64_t control = (word - 0x20 * kOnes) & ~word & kHighBits;
    const uint64_t quoteOrAmpersand = zeroBytes((word | 0x04 * kOnes) ^ (0x26 * kOnes));
    const uint64_t angle = zeroBytes((word | 0x02 * kOnes) ^ (0x3E * kOnes));
    return static_cast<size_t>(std::countr_zero(highBit | control | quoteOrAmpersand | angle)) / 8;
}

constexpr uint64_t WithByte(uint64_t word, size_t position, uint64_t byte) {
    const size_t shift = position * 8;
    return (word & ~(uint64_t{0xFF} << shift)) | byte << shift;
}

// Every byte at every place among plain ones, with one that ends the run just after it.
constexpr bool WordTestAgreesWithTheTable() {
    for (size_t c = 0; c < kEndsPlainRun.size(); ++c) {
        for (size_t position = 0; position < 8; ++position) {
            uint64_t word = WithByte(0x6161616161616161, position, c);
            if (position < 7) {
                word = WithByte(word, position + 1, 0x00);
            }
            const size_t expected = kEndsPlainRun[c] ? position : position < 7 ? position + 1 : 8;
            if (PlainBytesOfWord(word) != expected) {
                return false;
            }
        }
    }
    return true;
}
static_assert(WordTestAgreesWithTheTable(), "the word test and the byte table disagree");

// The code page's byte for each well-formed two-byte sequence (lead C2..DF, trailing 80..BF),
// 0 where it has none: one lookup for Cyrillic, which is all two-byte.
constexpr uint8_t kFirstTwoByteLead = 0xC2;
constexpr std::array<uint8_t, 30 * 64> kTwoByteSequences = [] {
    std::array<uint8_t, 30 * 64> bytes{};
    for (size_t k = 0; k < bytes.size(); ++k) {
        const auto cp = static_cast<char32_t>(((kFirstTwoByteLead + k / 64) & 0x1F) << 6 | k % 64);
        bytes[k] = Windows1251Byte(cp);
    }
    return bytes;
}();

} // namespace

namespace {

// The loop of AppendXmlEscaped1251. Text that fits the buffer at its longest (most values)
// needs no room checks. Longer text that begins with eight plain bytes has its plain runs
// scanned and copied eight bytes at a time; in other text, short words between other
// characters, mostly, that costs more than it saves.
template <bool kFitsTheBuffer, bool kByWords>
char* PutXmlEscaped1251(ChunkedOutput& chunked, std::string_view utf8) {
    char* p = chunked.Begin();
    const size_t size = utf8.size();
    size_t i = 0;
    while (i < size) {
        if constexpr (!kFitsTheBuffer) {
            p = chunked.Room(p);
        }
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (!kEndsPlainRun[lead]) {
            // Eight bytes at a time while as many are left (there is room for eight): all are
            // copied, the plain ones kept.
            if constexpr (kByWords) {
                if (size - i >= 8) {
                    uint64_t word = 0;
                    std::memcpy(&word, utf8.data() + i, 8);
                    std::memcpy(p, &word, 8);
                    const size_t plain = PlainBytesOfWord(word);
                    p += plain;
                    i += plain;
                    continue;
                }
            }
            *p++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        if (lead < 0x80) {
            const std::string_view escape = kAttributeEscapes[lead];
            p = std::copy(escape.begin(), escape.end(), p);
            ++i;
            continue;
        }
        // Two-byte characters are never forbidden, so they skip the general decoding.
        if (lead >= kFirstTwoByteLead && lead <= 0xDF && i + 1 < size) {
            const auto next = static_cast<unsigned char>(utf8[i + 1]);
            if (next >= 0x80 && next <= 0xBF) {
                const uint8_t byte =
                    kTwoByteSequences[(lead - kFirstTwoByteLead) * 64u + (next - 0x80u)];
                if (byte != 0) {
                    *p++ = static_cast<char>(byte);
                } else {
                    p = PutCodePageCharacter(p, (lead & 0x1Fu) << 6 | (next & 0x3Fu));
                }
                i += 2;
                continue;
            }
        }
        // Three-byte characters (the code page's punctuation among them) likewise, but for the
        // two non-characters; the surrogates (ED A0..) take the general way.
        if (lead >= 0xE0 && lead <= 0xEF && i + 2 < size) {
            const auto second = static_cast<unsigned char>(utf8[i + 1]);
            const auto third = static_cast<unsigned char>(utf8[i + 2]);
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
            if (second >= low && second <= high && third >= 0x80 && third <= 0xBF) {
                const char32_t cp = (lead & 0x0Fu) << 12 | (second & 0x3Fu) << 6 | (third & 0x3Fu);
                p = PutCodePageCharacter(p, cp >= 0xFFFE ? kReplacement : cp);
                i += 3;
                continue;
            }
        }
        const char32_t cp = DecodeNext(utf8, i);
        p = PutCodePageCharacter(p, IsXmlChar(cp) ? cp : kReplacement);
    }
    return p;
}

} // namespace

void AppendXmlEscaped1251(std::string& out, std::string_view utf8) {
    ChunkedOutput chunked(out);
    if (utf8.size() <= ChunkedOutput::kSize / ChunkedOutput::kLongestPerByte) {
        chunked.Finish(PutXmlEscaped1251<true, false>(chunked, utf8));
        return;
    }
    bool byWords = false;
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t word = 0;
        std::memcpy(&word, utf8.data(), 8);
        byWords = PlainBytesOfWord(word) == 8;
    }
    chunked.Finish(byWords ? PutXmlEscaped1251<false, true>(chunked, utf8)
                           : PutXmlEscaped1251<false, false>(chunked, utf8));
}

bool IsPlainAttributeText(std::string_view text) {
    for (const char c : text) {
        if (kEndsPlainRun[static_cast<unsigned char>(c)]) {
            return false;
        }
    }
    return true;
}

void AppendWindows1251(std::string& out, std::string_view utf8) {
    ChunkedOutput chunked(out);
    char* p = chunked.Begin();
    size_t i = 0;
    while (i < utf8.size()) {
        p = chunked.Room(p);
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            *p++ = utf8[i++];
            continue;
        }
        const char32_t cp = DecodeNext(utf8, i);
        p = PutCodePageCharacter(p, cp == kInvalid || IsSurrogate(cp) ? kReplacement : cp);
    }
    chunked.Finish(p);
}

std::string Utf8ToWindows1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    AppendWindows1251(out, utf8);
    return out;
}

} // namespace tarnwick
