#pragma once
// 16-bit counters and bounds: a value that does not fit raises error 6, "Overflow", instead of
// wrapping around.

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

#include <cstdint>

namespace tarnwick {

inline constexpr const char* kSystemSource = "Prj_Tarnwick2Xl";

inline int16_t ToInt16(int64_t value) {
    if (value < INT16_MIN || value > INT16_MAX) {
        Raise(errors::kOverflow, kSystemSource, errors::kOverflowText);
    }
    return static_cast<int16_t>(value);
}

// counter + step, checked.
inline int16_t AddInt16(int16_t counter, int64_t step) {
    return ToInt16(static_cast<int64_t>(counter) + step);
}

} // namespace tarnwick
