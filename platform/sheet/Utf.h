#pragma once
// UTF-8 text as the spreadsheet sees it: its length in UTF-16 code units, its UTF-16 form, and
// repair of invalid sequences, which the application would never receive from a real string.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick::sheet {

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string RepairUtf8(std::string_view text);
// True when RepairUtf8 would give the text back unchanged.
bool IsValidUtf8(std::string_view text);

// Length in UTF-16 code units, the unit of the application's text limits. Expects valid UTF-8.
std::size_t Utf16Length(std::string_view utf8);

// Expects valid UTF-8.
std::u16string ToUtf16(std::string_view utf8);

// Calls visit(codePoint) for each code point of valid UTF-8.
template <class Visit> void ForEachCodePoint(std::string_view utf8, Visit&& visit) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t count = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = count == 1   ? lead
                      : count == 2 ? lead & 0x1F
                      : count == 3 ? lead & 0x0F
                                   : lead & 0x07;
        for (std::size_t k = 1; k < count && i + k < utf8.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        visit(cp);
        i += count;
    }
}

} // namespace tarnwick::sheet
