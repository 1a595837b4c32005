#pragma once
// Where a target reference is meant to be used, as its definition states it (longitude and
// latitude bounds), and a count of the vertices that lie outside. The area is advice: PROJ
// projects vertices outside it too, only less accurately, so they are counted, not refused.

#include "platform/IGeometry.h"

#include <cstddef>
#include <memory>
#include <proj.h>
#include <vector>

namespace tarnwick::geometry {

class AreaOfUse {
public:
    // For vertices in the source reference projected into the target; null when the target
    // states no area, or one that covers the whole Earth, or when the source's vertices cannot
    // be put into longitude and latitude.
    static std::unique_ptr<AreaOfUse> Of(PJ_CONTEXT* ctx, PJ* source, PJ* target);
    ~AreaOfUse();
    AreaOfUse(const AreaOfUse&) = delete;
    AreaOfUse& operator=(const AreaOfUse&) = delete;

    // How many of the vertices, in the source's coordinates, lie outside the area.
    size_t CountOutside(const PointZM* vertices, size_t count);

private:
    AreaOfUse() = default;
    bool Holds(double longitude, double latitude) const;

    double west_ = 0, south_ = 0, east_ = 0, north_ = 0;
    // From the source's coordinates to longitude and latitude in degrees on its own datum; null
    // when they are that already.
    PJ* toLongitudeLatitude_ = nullptr;
    std::vector<PointZM> scratch_;
};

} // namespace tarnwick::geometry
