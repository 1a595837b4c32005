#pragma once
// The features both sides of the benchmark make: polygon rings of a fixed vertex count around
// centres spread over the world, in degrees, with a name and a value. Made from the index alone,
// so a layer of any size takes no memory and the writer and the direct loop see the same data.

#include "platform/IGeometry.h"

#include <cstdint>
#include <string>

namespace tarnwick::bench {

// Vertices of a ring, the closing repeat of the first one included.
inline constexpr int kRingPoints = 16;

// The ring of feature index (0-based) into out[0..kRingPoints), X longitude and Y latitude;
// Z and M are 0.
void MakeRing(int64_t index, PointZM* out);

// The identifier the layer stores for the feature.
inline int32_t FeatureId(int64_t index) {
    return static_cast<int32_t>(index + 1);
}

// The feature's name: UTF-8 with Cyrillic and Latin letters, some of which windows-1251 lacks.
void AppendFeatureName(int64_t index, std::string& out);

double FeatureValue(int64_t index);

} // namespace tarnwick::bench
