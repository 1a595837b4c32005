#pragma once
// The features of the benchmark's three layers, made from their index alone so that every run
// generates the same datasets: polygon rings of 12 to 20 vertices (the closing repeat included),
// points, and paths of 100 vertices, around centres spread over the world, in degrees.

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::bench {

enum class LayerShape { Polygon, Point, Line };

struct Day {
    int year;
    int month;
    int day;
};

// The vertices of feature index; a point has one.
void MakeVertices(LayerShape shape, int64_t index, std::vector<double>& x, std::vector<double>& y);

// UTF-8 with Cyrillic and Latin letters, some of which windows-1251 lacks.
std::string FeatureName(LayerShape shape, int64_t index);

// Two decimals, so that its text is the same whichever way a program rounds to 15 digits.
double FeatureValue(int64_t index);

Day FeatureDay(int64_t index);

} // namespace tarnwick::bench
