/*
 * Builds the text of a run's warnings and leaves the printing to the caller. A warning starts with
 * kWarningLead and ends in a line feed, so it can be streamed as it is. OutsideAreaOfUseWarning
 * and DegreesWarning return an empty string when there is nothing to say; the other two always
 * return a line, so their caller must first establish that the case applies.
 */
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

std::string DegreesWarning(bool area, bool perimeter) {
    // Areas go first, so a run with both measures gets one line, about areas. The reference is not
    // examined here: the caller has to know that it is geographic and the measures planar.
    if (area) {
        return std::string(kWarningLead) +
               "the reference is geographic, so areas are in square degrees: choose a projected "
               "one with --srs, or --geodesic, for square metres\n";
    }
    if (perimeter) {
        return std::string(kWarningLead) +
               "the reference is geographic, so lengths are in degrees: choose a projected one "
               "with --srs, or --geodesic, for metres\n";
    }
    return {};
}

std::string ProjectedWarning(const std::string& layer, ISpatialReference& own,
                             ISpatialReference& map) {
    return std::string(kWarningLead) + "layer " + QuotedName(layer) + " is stored in " +
           QuotedName(own.Name()) + " and was projected into the map's reference " +
           QuotedName(map.Name()) + ", that of its first layer; choose it with --srs\n";
}

} // namespace tarnwick::cli
