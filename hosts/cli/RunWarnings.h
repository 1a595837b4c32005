#pragma once
// The warning lines of the command-line host: a run that did what was asked, but perhaps not what
// was meant, says so on standard error and still ends with status 0.

#include "platform/AreaOfUseTally.h"
#include "platform/IRunNotices.h"

#include <cstdint>
#include <string>

namespace tarnwick::cli {

inline constexpr const char* kWarningLead = "tarnwick2xl: warning: ";

// Gathers what a run notices into one line per kind, however many features it concerns.
class RunWarnings final : public IRunNotices {
public:
    void VerticesOutsideAreaOfUse(const std::string& layer, const std::string& feature,
                                  int64_t vertices, const std::string& reference) override;

    // Each gathered warning as a line ending in a line feed; empty when there is none.
    std::string Lines() const;

private:
    AreaOfUseTally outsideAreaOfUse_;
};

// A selection that held no feature; where is the --where filter, empty for --selected alone.
std::string NoMatchWarning(const std::string& layer, const std::string& where);

} // namespace tarnwick::cli
