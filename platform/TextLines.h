#pragma once
// The system's messages break their lines with CR LF; terminals and windows want LF alone.

#include <string>
#include <string_view>

namespace tarnwick {

// CR LF, and a lone CR, become LF.
inline std::string PlainLines(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            lines += text[i];
        }
    }
    return lines;
}

} // namespace tarnwick
