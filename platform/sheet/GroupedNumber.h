#pragma once
// Counts in messages, with thousands separators so that limits read as the user knows them.

#include <cstdint>
#include <string>

namespace tarnwick::sheet {

inline std::string GroupedNumber(int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return value < 0 ? "-" + digits : digits;
}

} // namespace tarnwick::sheet
