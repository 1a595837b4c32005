#include "hosts/cli/RunWarnings.h"

#include "platform/QuotedName.h"

namespace tarnwick::cli {

void RunWarnings::VerticesOutsideAreaOfUse(const std::string& layer, const std::string& feature,
                                           int64_t vertices, const std::string& reference) {
    outsideAreaOfUse_.Add(layer, feature, vertices, reference);
}

std::string RunWarnings::Lines() const {
    if (outsideAreaOfUse_.Empty()) {
        return {};
    }
    return std::string(kWarningLead) + outsideAreaOfUse_.Sentence() + "\n";
}

std::string NoMatchWarning(const std::string& layer, const std::string& where) {
    return std::string(kWarningLead) +
           (where.empty()
                ? QuotedName(layer) + " has no selected feature"
                : "no feature of " + QuotedName(layer) + " matches --where " + QuotedName(where)) +
           ": the output holds no feature\n";
}

} // namespace tarnwick::cli
