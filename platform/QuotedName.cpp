#include "platform/QuotedName.h"

namespace tarnwick {

namespace {

constexpr const char* kHex = "0123456789ABCDEF";

} // namespace

std::string EscapedName(std::string_view name) {
    std::string escaped;
    escaped.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            escaped += "\\x";
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        } else if (c == 0xC2 && i + 1 < name.size() &&
                   static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            // A C1 control in UTF-8: U+009B alone starts a terminal's control sequence.
            const auto low = static_cast<unsigned char>(name[++i]);
            escaped += "\\u00";
            escaped += kHex[low >> 4];
            escaped += kHex[low & 15];
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

std::string QuotedName(std::string_view name) {
    // Appended piece by piece: a literal joined to a temporary is a false overlapping copy to
    // GCC 12 at -O3.
    std::string quoted = "'";
    quoted += EscapedName(name);
    quoted += '\'';
    return quoted;
}

} // namespace tarnwick
