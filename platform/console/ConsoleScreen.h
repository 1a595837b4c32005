#pragma once
// The mouse pointer of a terminal: while it is the hourglass, a one-line progress bar on the
// stream shows the features done, redrawn at most ten times a second, and cleared when the
// pointer goes back. Nothing is drawn on a stream that is not a terminal, or when quiet. On a
// terminal that takes no escape sequences the bar is cleared with blanks instead. For a program
// that runs ours and reads the stream, the progress can be lines instead.

#include "platform/IScreen.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>

namespace tarnwick {

class ConsoleScreen final : public IScreen {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds kRedrawInterval{100};
    static constexpr int64_t kUnknownTotal = -1;

    // The clock is there for tests; terminal says whether the stream is one, escapes whether it
    // takes escape sequences.
    explicit ConsoleScreen(std::ostream& out = std::cerr, bool terminal = false, bool quiet = false,
                           Clock clock = std::chrono::steady_clock::now, bool escapes = true);

    void SetMousePointer(int16_t pointer) override;
    int16_t MousePointer() override { return pointer_; }
    void Progress(int64_t featuresDone) override;

    // Progress as lines "progress DONE TOTAL" while the hourglass is on, at most ten a second
    // but always the last, on any stream and even when quiet; no bar is drawn.
    void SetNumericLines(bool numeric) { numeric_ = numeric; }

    // The number of features the coming work will do, or kUnknownTotal.
    void SetTotal(int64_t total) { total_ = total; }
    int64_t Total() const { return total_; }
    bool BarShown() const { return barShown_; }
    // The last count of features done that the work gave.
    int64_t FeaturesDone() const { return featuresDone_; }

    // The bar's text for a count; without a known total, the count alone.
    static std::string BarText(int64_t done, int64_t total);

private:
    void Clear();

    std::ostream& out_;
    bool draws_;
    bool escapes_;
    // The width of the bar last drawn, for blanking it where escapes are not taken.
    size_t drawnWidth_ = 0;
    Clock clock_;
    int16_t pointer_ = pointer::kDefault;
    int64_t total_ = kUnknownTotal;
    bool barShown_ = false;
    bool numeric_ = false;
    bool lineWritten_ = false;
    int64_t featuresDone_ = 0;
    std::chrono::steady_clock::time_point lastDrawn_{};
};

} // namespace tarnwick
