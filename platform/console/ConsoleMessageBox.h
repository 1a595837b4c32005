#pragma once
// Message boxes on a terminal: the box is written to a stream, and a Yes/No question is answered
// with the answer the console was told to give, as the user of a command-line host chose it.
// Every box shown is kept for tests.

#include "platform/IMessageBox.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace tarnwick {

struct ShownMessageBox {
    std::string title;
    std::string prompt;
    int32_t buttons = 0;
    int32_t answer = 0;
};

class ConsoleMessageBox final : public IMessageBox {
public:
    explicit ConsoleMessageBox(std::ostream& out = std::cerr, int32_t yesNoAnswer = msgbox::kNo);

    // A Yes/No box answers kYes or kNo as set here; every other box answers kOK.
    int32_t MsgBox(const std::string& prompt, int32_t buttons, const std::string& title) override;

    void SetYesNoAnswer(int32_t answer) { yesNoAnswer_ = answer; }
    int32_t YesNoAnswer() const { return yesNoAnswer_; }
    const std::vector<ShownMessageBox>& Shown() const { return shown_; }
    // A question the user agreed to beforehand (an overwrite allowed on the command line) is
    // answered without being printed when this is off.
    void SetEchoAgreedQuestions(bool echo) { echoAgreed_ = echo; }

private:
    std::ostream& out_;
    int32_t yesNoAnswer_;
    std::vector<ShownMessageBox> shown_;
    bool echoAgreed_ = true;
};

} // namespace tarnwick
