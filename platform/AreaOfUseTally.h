#pragma once
// What every host tells the user after a run whose vertices lay outside the area of use of the
// map's reference: how many, of how many features, and the first, in one sentence, however many
// features it concerns.

#include <cstdint>
#include <string>

namespace tarnwick {

class AreaOfUseTally {
public:
    void Add(const std::string& layer, const std::string& feature, int64_t vertices,
             const std::string& reference);
    bool Empty() const { return featuresOutside_ == 0; }
    void Clear() { *this = {}; }
    // "7 vertices of 2 features lie outside the area of use of '...' and were projected all the
    // same, less accurately; the first: feature with ID 'FJI' of layer 'countries'"; empty when
    // there is nothing to tell.
    std::string Sentence() const;

private:
    int64_t verticesOutside_ = 0;
    int64_t featuresOutside_ = 0;
    std::string firstLayer_;
    std::string firstFeature_;
    std::string reference_;
};

} // namespace tarnwick
