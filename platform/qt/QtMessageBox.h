#pragma once
// Message boxes over Qt: the OK-only boxes, the Yes/No question (Yes the default, no icon unless
// asked for) and the warning box of style 48, modal over the window the user is in.

#include "platform/IMessageBox.h"

#include <QMessageBox>
#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick::qt {

class QtMessageBox final : public IMessageBox {
public:
    // Waits for the answer; closing a question without answering it counts as No.
    int32_t MsgBox(const std::string& prompt, int32_t buttons, const std::string& title) override;
};

// The box MsgBox shows, before it is shown. Button sets other than OK-only and Yes/No show OK.
std::unique_ptr<QMessageBox> BuildMessageBox(const std::string& prompt, int32_t buttons,
                                             const std::string& title, QWidget* parent);

// The answer MsgBox gives for the button the user pressed.
int32_t AnswerOf(QMessageBox::StandardButton button);

} // namespace tarnwick::qt
