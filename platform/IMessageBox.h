#pragma once
// Message boxes: OK-only error boxes, the Yes/No question and the warning report box.

#include "platform/Unknown.h"

#include <cstdint>
#include <string>

namespace tarnwick {

namespace msgbox {
inline constexpr int32_t kOKOnly = 0;
inline constexpr int32_t kYesNo = 4;
inline constexpr int32_t kExclamation = 48;
inline constexpr int32_t kDefaultButton1 = 0;
// Answers.
inline constexpr int32_t kOK = 1;
inline constexpr int32_t kYes = 6;
inline constexpr int32_t kNo = 7;
} // namespace msgbox

class IMessageBox : public virtual IUnknown {
public:
    // Shows the box and waits until the user answers; returns the answer.
    virtual int32_t MsgBox(const std::string& prompt, int32_t buttons,
                           const std::string& title) = 0;
};

class IBeep : public virtual IUnknown {
public:
    virtual void Beep() = 0;
};

} // namespace tarnwick
