#pragma once
// The call-stack recorder of a command-line host: the report goes to the stream, and the host
// learns that one was made, so that it can end with a failure status.

#include "platform/ICallStackRecorder.h"

#include <iostream>
#include <string>

namespace tarnwick {

class ConsoleRecorder final : public ICallStackRecorder {
public:
    explicit ConsoleRecorder(std::ostream& out = std::cerr) : out_(out) {}

    void RecordReport(const std::string& text) override;
    void SetReportFlag(bool flag) override { reportFlag_ = flag; }

    bool Reported() const { return reported_; }
    const std::string& LastReport() const { return lastReport_; }
    bool ReportFlag() const { return reportFlag_; }

private:
    std::ostream& out_;
    bool reported_ = false;
    bool reportFlag_ = false;
    std::string lastReport_;
};

} // namespace tarnwick
