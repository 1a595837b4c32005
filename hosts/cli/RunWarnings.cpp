#include "hosts/cli/RunWarnings.h"

#include "platform/QuotedName.h"

namespace tarnwick::cli {

std::string OutsideAreaOfUseWarning(const AreaOfUseTally& outsideAreaOfUse) {
    if (outsideAreaOfUse.Empty()) {
        return {};
    }
    return std::string(kWarningLead) + outsideAreaOfUse.Sentence() + "\n";
}

std::string NoMatchWarning(const std::string& layer, const std::string& where) {
    return std::string(kWarningLead) +
           (where.empty()
                ? QuotedName(layer) + " has no selected feature"
                : "no feature of " + QuotedName(layer) + " matches --where " + QuotedName(where)) +
           ": the output holds no feature\n";
}

} // namespace tarnwick::cli
