#pragma once
// The system beep on a terminal: the bell character, and only when the stream is a terminal,
// so that redirected output stays clean. Beeps are counted for tests.

#include "platform/IMessageBox.h"

#include <iostream>

namespace tarnwick {

class ConsoleBeep final : public IBeep {
public:
    explicit ConsoleBeep(std::ostream& out = std::cerr, bool terminal = false)
        : out_(out), terminal_(terminal) {}

    void Beep() override;
    int Count() const { return count_; }

private:
    std::ostream& out_;
    bool terminal_;
    int count_ = 0;
};

} // namespace tarnwick
