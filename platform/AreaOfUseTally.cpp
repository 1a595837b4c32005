/*
 * Sums vertices and features over the calls to Add, keeps the names given by the first, and words
 * the result as one sentence.
 */
#include "platform/AreaOfUseTally.h"

namespace tarnwick {

namespace {

std::string Counted(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

// Each call counts as one feature, even if the same feature is passed twice.
void AreaOfUseTally::Add(const std::string& layer, const std::string& feature, int64_t vertices,
                         const std::string& reference) {
    // Tested before the increment below, so only the first call sets the names and the reference.
    if (featuresOutside_ == 0) {
        firstLayer_ = layer;
        firstFeature_ = feature;
        reference_ = reference;
    }
    verticesOutside_ += vertices;
    ++featuresOutside_;
}

std::string AreaOfUseTally::Sentence() const {
    if (Empty()) {
        return {};
    }
    // Both verbs follow the vertex count: calls with 3 and 4 give "7 vertices of 2 features lie",
    // a single call with 1 gives "1 vertex of 1 feature lies".
    return Counted(verticesOutside_, "vertex", "vertices") + " of " +
           Counted(featuresOutside_, "feature", "features") +
           (verticesOutside_ == 1 ? " lies" : " lie") + " outside the area of use of '" +
           reference_ + "' and " + (verticesOutside_ == 1 ? "was" : "were") +
           " projected all the same, less accurately; the first: feature with ID '" +
           firstFeature_ + "' of layer '" + firstLayer_ + "'";
}

} // namespace tarnwick
