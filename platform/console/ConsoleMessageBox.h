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
    // A host whose user answered beforehand (on the command line) says the outcome in its own
    // words: with this off, questions are answered without being printed.
    void SetEchoQuestions(bool echo) { echoQuestions_ = echo; }
    // A host that speaks for itself: every other box is then one line, the lead, ": " and the
    // box's text on one line, without the title and the button.
    void SetLead(std::string lead) { lead_ = std::move(lead); }

private:
    std::ostream& out_;
    int32_t yesNoAnswer_;
    std::vector<ShownMessageBox> shown_;
    bool echoQuestions_ = true;
    std::string lead_;
};

} // namespace tarnwick
