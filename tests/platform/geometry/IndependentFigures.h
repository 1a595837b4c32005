#pragma once
// Figures for the geometry tests from readers that share no code with ours: PROJ's cs2cs for
// transformed coordinates, GEOS, through Debian's shapely, for measures, and pyproj for
// measures on the ellipsoid.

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

struct PyprojGeodesic {
    double area = 0;   // square metres on the reference's ellipsoid; 0 for lines and points
    double length = 0; // metres: perimeter of polygons, length of lines
    double lon = 0;    // a point's longitude and latitude on the reference's datum
    double lat = 0;
};

// pyproj's figures for a shape given as WKT in the reference: its coordinates taken to the
// reference's geodetic CRS by pyproj's Transformer, then Geod.geometry_area_perimeter (rings
// oriented first) and Geod.geometry_length on the reference's ellipsoid. The perimeter of a
// polygon counts its holes' rings too, as the planar one does.
PyprojGeodesic GeodesicWithPyproj(const std::string& reference, const std::string& wkt);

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
