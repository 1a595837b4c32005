/*
 * Settles the answer first and records the box, then chooses between printing nothing, one line or
 * the full box.
 */
#include "platform/console/ConsoleMessageBox.h"

#include "platform/ReportText.h"
#include "platform/console/ConsoleText.h"

namespace tarnwick {

ConsoleMessageBox::ConsoleMessageBox(std::ostream& out, int32_t yesNoAnswer)
    : out_(out), yesNoAnswer_(yesNoAnswer) {}

int32_t ConsoleMessageBox::MsgBox(const std::string& prompt, int32_t buttons,
                                  const std::string& title) {
    // Only the low three bits name the button set, so icon and other flags in the higher bits do
    // not hide a question.
    const bool question = (buttons & 7) == msgbox::kYesNo;
    const int32_t answer = question ? yesNoAnswer_ : msgbox::kOK;
    shown_.push_back({title, prompt, buttons, answer});
    // The box is already in shown_ here, so an unprinted question can still be read back.
    if (question && !echoQuestions_) {
        return answer;
    }
    if (!question && !lead_.empty()) {
        out_ << lead_ << ": " << OneLine(prompt) << std::endl;
        return answer;
    }
    out_ << "[" << ConsoleLines(title) << "]\n" << ConsoleLines(prompt) << "\n";
    if (question) {
        out_ << "[Yes/No] answered: " << (answer == msgbox::kYes ? "Yes" : "No") << "\n";
    } else {
        out_ << "[OK]\n";
    }
    out_.flush();
    return answer;
}

} // namespace tarnwick
