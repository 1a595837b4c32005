#pragma once
// The mouse pointer over Qt: the hourglass is Qt's wait cursor over the whole application. While
// it is on, progress lets Qt repaint the windows, at most ten times a second and without taking
// the user's input, so that a long export does not leave a frozen window.

#include "platform/IScreen.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace tarnwick::qt {

class QtScreen final : public IScreen {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Repaint = std::function<void()>;

    static constexpr std::chrono::milliseconds kRepaintInterval{100};

    // The clock and the repaint are there for tests; the repaint by default handles pending
    // events other than the user's input.
    explicit QtScreen(Clock clock = std::chrono::steady_clock::now, Repaint repaint = {});
    ~QtScreen() override;

    QtScreen(const QtScreen&) = delete;
    QtScreen& operator=(const QtScreen&) = delete;

    // The hourglass sets the wait cursor once; any other pointer takes it away.
    void SetMousePointer(int16_t pointer) override;
    int16_t MousePointer() override { return pointer_; }
    void Progress(int64_t featuresDone) override;

private:
    void RestoreCursor();

    Clock clock_;
    Repaint repaint_;
    int16_t pointer_ = pointer::kDefault;
    bool cursorSet_ = false;
    std::chrono::steady_clock::time_point lastRepaint_{};
};

} // namespace tarnwick::qt
