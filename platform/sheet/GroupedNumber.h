#pragma once
// Counts in messages, with thousands separators so that limits read as the user knows them.

#include <cstdint>
#include <string>

namespace tarnwick::sheet {

inline std::string GroupedNumber(int64_t value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out = value < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return out;
}

} // namespace tarnwick::sheet
