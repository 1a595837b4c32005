#pragma once
// Keywords, option names, file extensions and connection keys compare without regard to the
// case of their ASCII letters alone, whatever the locale: a byte of a UTF-8 sequence stays.

#include <string>
#include <string_view>

namespace tarnwick {

inline std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

} // namespace tarnwick
