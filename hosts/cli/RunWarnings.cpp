#include "hosts/cli/RunWarnings.h"

namespace tarnwick::cli {

namespace {

std::string Counted(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

void RunWarnings::VerticesOutsideAreaOfUse(const std::string& layer, const std::string& feature,
                                           int64_t vertices, const std::string& reference) {
    if (featuresOutside_ == 0) {
        firstLayer_ = layer;
        firstFeature_ = feature;
        reference_ = reference;
    }
    verticesOutside_ += vertices;
    ++featuresOutside_;
}

std::string RunWarnings::Lines() const {
    if (featuresOutside_ == 0) {
        return {};
    }
    return std::string(kWarningLead) + Counted(verticesOutside_, "vertex", "vertices") + " of " +
           Counted(featuresOutside_, "feature", "features") +
           (verticesOutside_ == 1 ? " lies" : " lie") + " outside the area of use of '" +
           reference_ + "' and " + (verticesOutside_ == 1 ? "was" : "were") +
           " projected all the same, less accurately; the first: feature with ID '" +
           firstFeature_ + "' of layer '" + firstLayer_ + "'\n";
}

std::string NoMatchWarning(const std::string& layer, const std::string& where) {
    return std::string(kWarningLead) +
           (where.empty() ? "'" + layer + "' has no selected feature"
                          : "no feature of '" + layer + "' matches --where '" + where + "'") +
           ": the output holds no feature\n";
}

} // namespace tarnwick::cli
