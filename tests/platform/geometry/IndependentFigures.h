#pragma once
// Figures for the geometry tests from readers that share no code with ours: PROJ's cs2cs for
// transformed coordinates and GEOS, through Debian's shapely, for measures.

#include <array>
#include <string>
#include <vector>

namespace tarnwick::geometry::testing {

struct GeosMeasures {
    double area = 0;
    double length = 0;
    double centroidX = 0; // NaN when GEOS finds no centroid
    double centroidY = 0;
};

// area, length and centroid of a shape given as WKT.
GeosMeasures MeasureWithShapely(const std::string& wkt);

// Each coordinate through `cs2cs from to`, in the axis order the references declare; a
// coordinate cs2cs cannot transform comes back as infinities.
std::vector<std::array<double, 3>> TransformWithCs2cs(const std::string& from,
                                                      const std::string& to,
                                                      const std::vector<std::array<double, 3>>& in);

// The X Y pairs of a 2D WKT text, in order.
std::vector<std::array<double, 2>> CoordinatesOf(const std::string& wkt);

// The WKT text with its X Y pairs replaced, in order, by the given ones.
std::string WithCoordinates(const std::string& wkt,
                            const std::vector<std::array<double, 2>>& coordinates);

} // namespace tarnwick::geometry::testing
