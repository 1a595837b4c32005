#pragma once
// The call-stack recorder of a command-line host: the report goes to the stream, after a line
// that gives the reason when the host asks for one, and the host learns that a report was made,
// so that it can end with a failure status.

#include "platform/ICallStackRecorder.h"

#include <iostream>
#include <string>

namespace tarnwick {

class ConsoleRecorder final : public ICallStackRecorder {
public:
    explicit ConsoleRecorder(std::ostream& out = std::cerr) : out_(out) {}

    // Each report is then preceded by one line: the lead, then the error's description.
    void SetLead(std::string lead) { lead_ = std::move(lead); }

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
    std::string lead_;
};

} // namespace tarnwick
