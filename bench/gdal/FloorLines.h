#pragma once
// The floor's text of a feature of the generated layers, the same bytes as the host's text and
// XML outputs of those layers with every measure and all fields: fid, id, name, value, day.

#include "bench/writers/OutputBuffer.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace tarnwick::bench {

enum class FloorKind { Point, Line, Polygon };

struct FloorFeature {
    int64_t fid = 0;
    int64_t id = 0;
    std::string_view name;
    double value = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    // Projected vertices.
    const double* x = nullptr;
    const double* y = nullptr;
    int count = 0;
    // Those the kind has.
    double area = 0;
    double length = 0;
    double centroidX = 0;
    double centroidY = 0;
};

class FloorLines {
public:
    virtual ~FloorLines() = default;
    virtual void Header() = 0;
    virtual void Feature(const FloorFeature& feature) = 0;
    virtual void Footer() {}
};

std::unique_ptr<FloorLines> MakeTextLines(OutputBuffer& out, FloorKind kind, bool vertices);
std::unique_ptr<FloorLines> MakeXmlLines(OutputBuffer& out, FloorKind kind, bool vertices);

} // namespace tarnwick::bench
