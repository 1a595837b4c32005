/*
 * Draws progress as a bar that overwrites itself, or as separate numeric lines. Progress keeps the
 * latest count, then returns early when output is off, the pointer is not the hourglass, or the
 * last output is too recent. SetMousePointer removes the bar when the pointer becomes anything but
 * the hourglass.
 */
#include "platform/console/ConsoleScreen.h"

#include <algorithm>

namespace tarnwick {

namespace {

constexpr int kBarWidth = 30;
// Erases from the cursor to the end of the line.
constexpr const char* kEraseLine = "\x1b[K";

} // namespace

ConsoleScreen::ConsoleScreen(std::ostream& out, bool terminal, bool quiet, Clock clock,
                             bool escapes)
    : out_(out), draws_(terminal && !quiet), escapes_(escapes), clock_(std::move(clock)) {}

void ConsoleScreen::SetMousePointer(int16_t pointer) {
    if (pointer != pointer::kHourglass) {
        Clear();
    }
    pointer_ = pointer;
}

void ConsoleScreen::Progress(int64_t featuresDone) {
    featuresDone_ = featuresDone;
    if ((!draws_ && !numeric_) || pointer_ != pointer::kHourglass) {
        return;
    }
    const auto now = clock_();
    // The final count skips the time limit, so the display does not stop short of the total. With
    // an unknown total no count is final.
    const bool last = total_ > 0 && featuresDone == total_;
    // The first output is not held back, because lastDrawn_ has no meaning until something was
    // written.
    const bool shown = numeric_ ? lineWritten_ : barShown_;
    if (shown && !last && now - lastDrawn_ < kRedrawInterval) {
        return;
    }
    if (numeric_) {
        out_ << "progress " << featuresDone << ' ' << total_ << '\n' << std::flush;
        lineWritten_ = true;
        lastDrawn_ = now;
        return;
    }
    const std::string text = BarText(featuresDone, total_);
    if (escapes_) {
        out_ << '\r' << text << kEraseLine << std::flush;
    } else {
        // A shorter bar than the last leaves the rest of the last one to blank.
        out_ << '\r' << text
             << std::string(drawnWidth_ > text.size() ? drawnWidth_ - text.size() : 0, ' ')
             << std::flush;
        // Stays at the widest bar since the last Clear, which blanks that many columns.
        drawnWidth_ = std::max(drawnWidth_, text.size());
    }
    barShown_ = true;
    lastDrawn_ = now;
}

std::string ConsoleScreen::BarText(int64_t done, int64_t total) {
    if (total <= 0) {
        return std::to_string(done) + " features";
    }
    // Bar and percentage stop at full, though the count is printed as given: 12 of 10 shows 100%
    // beside "12 / 10".
    const int64_t shown = std::clamp<int64_t>(done, 0, total);
    // Integer division rounds down, so the bar fills only at the total: 45 of 200 gives 1350 / 200
    // = 6 marks and 22%.
    const int filled = static_cast<int>(shown * kBarWidth / total);
    const int64_t percent = shown * 100 / total;
    // Appends one by one: g++ 12 at -O3 warns falsely about the chained form.
    std::string text = "[";
    text.append(static_cast<size_t>(filled), '#');
    text.append(static_cast<size_t>(kBarWidth - filled), '.');
    text.append("] ");
    text.append(std::to_string(done));
    text.append(" / ");
    text.append(std::to_string(total));
    text.append(" ");
    text.append(std::to_string(percent));
    text.append("%");
    return text;
}

void ConsoleScreen::Clear() {
    if (barShown_) {
        if (escapes_) {
            out_ << '\r' << kEraseLine << std::flush;
        } else {
            // The second carriage return puts the cursor back at the line's start, where the next
            // output begins.
            out_ << '\r' << std::string(drawnWidth_, ' ') << '\r' << std::flush;
            drawnWidth_ = 0;
        }
        barShown_ = false;
    }
}

} // namespace tarnwick
