#pragma once
// A value read from a feature, in the type the layer stores it.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tarnwick {

struct Null {
    bool operator==(const Null&) const = default;
};

// A calendar date and time of day, as stored; no time zone.
struct Date {
    int32_t year = 1899;
    int32_t month = 12;
    int32_t day = 30;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    bool operator==(const Date&) const = default;
};

// Text is UTF-8.
using FieldValue = std::variant<Null, int16_t, int32_t, int64_t, float, double, std::string, Date>;

// Sets the value to the text, in the string it holds when it holds one: its buffer is kept.
inline void AssignText(FieldValue& value, std::string_view text) {
    if (auto* held = std::get_if<std::string>(&value)) {
        held->assign(text);
    } else {
        value.emplace<std::string>(text);
    }
}

inline bool IsNull(const FieldValue& value) {
    return std::holds_alternative<Null>(value);
}

} // namespace tarnwick
