/*
 * Builds the closing text of a run from figures the caller has gathered, and returns it without
 * printing. SummaryLine and LayersSummaryLine put the counts first and share ReferenceText for the
 * tail, so that units read alike for one layer and for several. NumericFiguresLine gives bare
 * numbers and leaves out the reference.
 */
#include "hosts/cli/RunSummary.h"

#include <map>

namespace tarnwick::cli {

namespace {

// Looks up the units whose plural changes inside the name and adds an s to others: "metre" becomes
// "metres", "US survey foot" becomes "US survey feet".
std::string Plural(const std::string& unit) {
    static const std::map<std::string, std::string> irregular{
        {"foot", "feet"}, {"US survey foot", "US survey feet"}, {"Clarke's foot", "Clarke's feet"}};
    const auto found = irregular.find(unit);
    return found != irregular.end() ? found->second : unit + "s";
}

std::string Counted(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + (count == 1 ? one : many);
}

// "; map reference EPSG:6933 (metre): Area in square metres"; the warning of degrees is a line of
// its own.
std::string ReferenceText(bool geodesic, const std::optional<MapReference>& reference) {
    std::string line = "; map reference ";
    if (!reference) {
        return line + "none: measures in the layer's own units";
    }
    line += reference->label;
    if (!reference->unit.empty()) {
        line += " (" + reference->unit + ")";
    }
    // Tested before the unit is used, since geodesic areas are in square metres even when the
    // reference is in feet.
    if (geodesic) {
        return line + ": Area in square metres on the ellipsoid";
    }
    if (!reference->unit.empty()) {
        line += ": Area in square " + Plural(reference->unit);
    }
    return line;
}

} // namespace

std::string SummaryLine(const RunFigures& figures, const std::optional<MapReference>& reference) {
    std::string line = Counted(figures.features, " feature", " features");
    // Tests for presence, not for a value above zero: a run with vertices that took no rows still
    // says "0 vertex rows".
    if (figures.vertexRows) {
        line += ", " + Counted(*figures.vertexRows, " vertex row", " vertex rows");
    }
    return line + " to " + figures.output + ReferenceText(figures.geodesic, reference);
}

std::string NumericFiguresLine(int64_t features, int64_t rows) {
    return "done " + std::to_string(features) + " " + std::to_string(rows);
}

std::string LayersSummaryLine(const std::vector<LayerSummary>& layers, const std::string& workbook,
                              bool geodesic, const std::optional<MapReference>& reference) {
    int64_t features = 0;
    std::string each;
    for (const auto& [layer, figures] : layers) {
        features += figures.features;
        // The text so far is empty only at the first layer, so commas stand between entries and
        // never lead.
        each += (each.empty() ? "" : ", ") + layer + " " + std::to_string(figures.features);
        if (figures.vertexRows) {
            each += " (" + Counted(*figures.vertexRows, " vertex row", " vertex rows") + ")";
        }
        // Without a shared workbook each layer names its own file; with one, the name is given
        // once, ahead of the list.
        if (workbook.empty()) {
            each += " to " + figures.output;
        }
    }
    std::string line = Counted(features, " feature", " features") + " of " +
                       Counted(static_cast<int64_t>(layers.size()), " layer", " layers");
    line += workbook.empty() ? ": " + each : " to " + workbook + ": " + each;
    return line + ReferenceText(geodesic, reference);
}

} // namespace tarnwick::cli
