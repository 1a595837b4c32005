#pragma once
// What a line about a run says of the map's spatial reference: the name it goes by, the unit of
// its first axis and whether it is geographic, as PROJ reads its definition.

#include <optional>
#include <string>

namespace tarnwick::geometry {

struct ReferenceUnits {
    std::string label; // "EPSG:6933", or the reference's name when it has no code
    std::string unit;  // the first axis's unit, "metre"; empty when unknown
    bool geographic = false;
};

// A bound reference's measures are those of its source, a compound one's those of its first,
// horizontal, part. None for an empty definition, or one PROJ cannot read.
std::optional<ReferenceUnits> DescribeReference(const std::string& definition);

} // namespace tarnwick::geometry
