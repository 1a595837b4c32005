#pragma once
// The screen's mouse pointer, which shows the user that long work is under way.

#include "platform/Unknown.h"

#include <cstdint>

namespace tarnwick {

namespace pointer {
inline constexpr int16_t kDefault = 0;
inline constexpr int16_t kHourglass = 11;
} // namespace pointer

class IScreen : public virtual IUnknown {
public:
    virtual void SetMousePointer(int16_t pointer) = 0;
    virtual int16_t MousePointer() = 0;
    // Called while the hourglass is on, once per feature done; a display of progress may
    // follow it. The default does nothing.
    virtual void Progress(int64_t /*featuresDone*/) {}
};

} // namespace tarnwick
