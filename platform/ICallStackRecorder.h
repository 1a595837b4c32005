#pragma once
// The outside component that receives call-stack reports.

#include "platform/Unknown.h"

#include <string>

namespace tarnwick {

class ICallStackRecorder : public virtual IUnknown {
public:
    virtual void RecordReport(const std::string& text) = 0;
    virtual void SetReportFlag(bool flag) = 0;
};

} // namespace tarnwick
