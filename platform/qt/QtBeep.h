#pragma once
// The system beep through Qt.

#include "platform/IMessageBox.h"

namespace tarnwick::qt {

class QtBeep final : public IBeep {
public:
    void Beep() override;
};

} // namespace tarnwick::qt
