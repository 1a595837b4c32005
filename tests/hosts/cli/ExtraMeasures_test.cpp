// The command-line host's measures beyond the dialog's, run for real on multipart data with
// holes: ellipsoidal figures judged by pyproj, vertex numbers that rebuild each shape as GEOS
// compares it, and the centroid's longitude and latitude.

#include "tests/reliability/EndToEnd.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick::reliability {
namespace {

// Multipolygons with holes, a polygon across the antimeridian and one around the north pole,
// in longitude and latitude; coordinates of few digits, so that every written form is exact.
constexpr const char* kBoroughs = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"code": "01"}, "geometry": {"type": "MultiPolygon",
  "coordinates": [[[[-0.5, 51.25], [0.25, 51.25], [0.25, 51.75], [-0.5, 51.75], [-0.5, 51.25]],
                   [[-0.25, 51.375], [0, 51.375], [0, 51.5], [-0.25, 51.375]],
                   [[0.0625, 51.5], [0.125, 51.5], [0.125, 51.625], [0.0625, 51.625], [0.0625, 51.5]]],
                  [[[1, 52], [1.5, 52], [1.5, 52.5], [1, 52]]]]}},
 {"type": "Feature", "properties": {"code": "02"}, "geometry": {"type": "Polygon",
  "coordinates": [[[179, -17], [-179, -17], [-179, -15], [179, -15], [179, -17]]]}},
 {"type": "Feature", "properties": {"code": "03"}, "geometry": {"type": "Polygon",
  "coordinates": [[[0, 80], [90, 80], [180, 80], [-90, 80], [0, 80]]]}},
 {"type": "Feature", "properties": {"code": "04"}, "geometry": {"type": "Polygon",
  "coordinates": [[[10, -40], [12.5, -40], [12.5, -37.5], [10, -40]],
                  [[11, -39.5], [11.5, -39.5], [11.5, -39], [11, -39.5]]]}}]})";

// The first part of r1 crosses the antimeridian between 179.5 and -175, so a length taken from
// plain differences in longitude would be far too large. With r2 the set holds both a multipart
// and a single-part line.
constexpr const char* kRoads = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"code": "r1"}, "geometry": {"type": "MultiLineString",
  "coordinates": [[[170, 10], [179.5, 11], [-175, 12]], [[5, 45], [6, 46.5]]]}},
 {"type": "Feature", "properties": {"code": "r2"}, "geometry": {"type": "LineString",
  "coordinates": [[-3, 55], [-2, 55.5], [-1, 55]]}}]})";

// Reads a text export's rows by their header and prints what pyproj finds for each feature of
// the source (WGS 84 longitude and latitude) next to what the file says.
constexpr const char* kCompareGeodesic = R"(
import csv, sys
from osgeo import ogr
from pyproj import Geod
from shapely import wkt
from shapely.geometry.polygon import orient
geod = Geod(ellps="WGS84")
rows = {r["ID"]: r for r in csv.DictReader(open(sys.argv[2], encoding="utf-8", newline=""),
                                          delimiter="\t")}
dataset = ogr.Open(sys.argv[1])  # held, or its layer goes with it
for feature in dataset.GetLayer(0):
    g = wkt.loads(feature.GetGeometryRef().ExportToWkt())
    row = rows[feature.GetField("code")]
    if g.geom_type.endswith("Polygon"):
        area = perimeter = 0.0
        for p in getattr(g, "geoms", [g]):
            a, _ = geod.geometry_area_perimeter(orient(p))
            area += a if p.interiors else abs(a)
            perimeter += sum(geod.geometry_length(r) for r in [p.exterior, *p.interiors])
        print("area", float(row["Area"]) / area - 1)
        print("perimeter", float(row["Perimeter"]) / perimeter - 1)
    else:
        print("length", float(row["Perimeter"]) / geod.geometry_length(g) - 1)
)";

// Adds nothing to EndToEnd but a suite name of its own; the tests work through the fixture's
// helpers for making datasets, running the command and running Python.
class ExtraMeasures : public EndToEnd {};

// The source stays in longitude and latitude whatever --srs the map is given, so pyproj's figures
// are the same in all three rounds and only the export's figures could shift. The script prints
// written / expected - 1 for each figure, which is 0 for perfect agreement.
TEST_F(ExtraMeasures, EllipsoidalFiguresAgreeWithPyprojInGeographicAndProjectedMaps) {
    const std::string boroughs = FromGeoJson("boroughs.gpkg", kBoroughs, "boroughs");
    const std::string roads = FromGeoJson("roads.gpkg", kRoads, "roads");
    // A geographic map, Web Mercator and a global equal-area projection.
    for (const std::string srs : {"EPSG:4326", "EPSG:3857", "EPSG:6933"}) {
        // The first element fixes the list's type as a pair of string and C string, which is why
        // the second can be bare braces.
        for (const auto& [dataset, name] : {std::pair{boroughs, "boroughs"}, {roads, "roads"}}) {
            // Dropping the five characters of "EPSG:" gives names such as boroughs-4326.txt, so
            // each of the six runs writes a file of its own.
            const std::string out = Path(std::string(name) + "-" + srs.substr(5) + ".txt");
            // The script finds a feature's row by its ID column, so --id has to name the same code
            // field that it reads from the source. Area is asked for the roads too, but the script
            // compares only the length of lines.
            const Outcome run = Run({dataset, "-o", out, "--srs", srs, "--id", "code", "--area",
                                     "--perimeter", "--geodesic", "-q"});
            // Stops the test at a failed run, since the script would otherwise read an output that
            // may be missing or incomplete.
            ASSERT_TRUE(EndedWith(run, {0})) << Describe(run);
            const std::string report = Python(kCompareGeodesic, {dataset, out});
            std::istringstream lines(report);
            std::string what;
            double relative = 0;
            int checked = 0;
            while (lines >> what >> relative) {
                // The bound is relative: one part in a billion, or 0.01 mm in a length of 10 km.
                EXPECT_LT(std::fabs(relative), 1e-9) << name << " " << what << " in " << srs;
                ++checked;
            }
            // Reading ends at the first text that is not a word and a number, so an empty report
            // would pass the loop unnoticed. The two roads give one line each, hence 2; the four
            // boroughs give two lines each, 8 in all.
            EXPECT_GE(checked, 2) << report;
        }
    }
}

// The script files each point under its feature, part, ring and vertex number, then puts the shape
// together by number alone, not by the order of rows. Its ordered() demands that the numbers run
// from 0 without a gap, and ring 0 is taken as the outer ring. Borough 01, for instance, must come
// back as part 0 with rings 0, 1 and 2 and part 1 with ring 0. Single-part sources are wrapped as
// multipart first, because the rebuilt shape is always multipart.
TEST_F(ExtraMeasures, VertexNumbersRebuildEveryShapeInEveryFormat) {
    const std::string boroughs = FromGeoJson("boroughs.gpkg", kBoroughs, "boroughs");
    const std::string roads = FromGeoJson("roads.gpkg", kRoads, "roads");
    // Rebuilds each feature from its vertex rows or elements and asks GEOS whether it is the
    // source's shape, vertex for vertex.
    const std::string rebuild = R"(
import sys, collections, csv
import xml.etree.ElementTree as ET
from osgeo import ogr
from shapely import wkt
from shapely.geometry import MultiPolygon, Polygon, MultiLineString, LineString
source, path, kind = sys.argv[1:4]
places = collections.defaultdict(lambda: collections.defaultdict(lambda: collections.defaultdict(dict)))
if path.endswith(".xml"):
    for element in ET.parse(path).getroot():
        for p in element:
            places[element.get("id")][int(p.get("Part"))][int(p.get("Ring"))][int(p.get("Vertex"))] = \
                (float(p.get("Lng")), float(p.get("Lat")))
elif path.endswith(".xlsx"):
    import openpyxl
    sheet = openpyxl.load_workbook(path, read_only=True).worksheets[0]
    rows = list(sheet.iter_rows(values_only=True))
    head = rows[0]
    for r in rows[1:]:
        r = dict(zip(head, r))
        places[r["ID"]][r["Part"]][r["Ring"]][r["Vertex"]] = (r["Point_X"], r["Point_Y"])
else:
    for r in csv.DictReader(open(path, encoding="utf-8", newline=""), delimiter="\t"):
        places[r["ID"]][int(r["Part"])][int(r["Ring"])][int(r["Vertex"])] = \
            (float(r["Point_X"]), float(r["Point_Y"]))
def ordered(d):
    assert sorted(d) == list(range(len(d))), sorted(d)
    return [d[i] for i in range(len(d))]
dataset = ogr.Open(source)  # held, or its layer goes with it
for feature in dataset.GetLayer(0):
    original = wkt.loads(feature.GetGeometryRef().ExportToWkt())
    parts = ordered(places[feature.GetField("code")])
    if kind == "polygon":
        rebuilt = MultiPolygon([Polygon(ordered(p)[0], ordered(p)[1:]) for p in
                                [{k: ordered(v) for k, v in part.items()} for part in parts]])
        original = original if original.geom_type == "MultiPolygon" else MultiPolygon([original])
    else:
        rebuilt = MultiLineString([ordered(part[0]) for part in parts])
        original = original if original.geom_type == "MultiLineString" else MultiLineString([original])
    print(feature.GetField("code"), rebuilt.equals_exact(original, 0))
)";
    for (const char* format : {"txt", "xml", "xlsx"}) {
        // The kind tells the script how to rebuild: polygons use every ring, lines only ring 0 of
        // each part. It also names the output, and the extension picks both the export's format
        // and the script's reader.
        for (const auto& [dataset, kind] : {std::pair{boroughs, "polygon"}, {roads, "line"}}) {
            const std::string out = Path(std::string(kind) + "." + format);
            // No --srs is given: the points are compared with the source's own coordinates at a
            // tolerance of 0, which a projection there and back would not survive.
            const Outcome run =
                Run({dataset, "-o", out, "--id", "code", "--vertices", "--vertex-index", "-q"});
            ASSERT_TRUE(EndedWith(run, {0})) << Describe(run);
            const std::string verdict = Python(rebuild, {dataset, out, kind});
            EXPECT_EQ(verdict.find("False"), std::string::npos) << format << "\n" << verdict;
            // An empty verdict holds no "False" either, so at least one shape must be confirmed.
            EXPECT_NE(verdict.find("True"), std::string::npos) << format << "\n" << verdict;
        }
    }
}

// The map is projected, so Centroid_X and Centroid_Y are in its units. The script turns them back
// into degrees with pyproj and holds them against the two longitude and latitude columns, to
// within 1e-9 degrees, about 0.1 mm on the ground.
TEST_F(ExtraMeasures, CentroidInLongitudeAndLatitudeOfTheMapsDatum) {
    const std::string boroughs = FromGeoJson("boroughs.gpkg", kBoroughs, "boroughs");
    const std::string out = Path("centroids.txt");
    const Outcome run = Run({boroughs, "-o", out, "--srs", "EPSG:6933", "--id", "code",
                             "--centroid", "--centroid-lonlat", "-q"});
    ASSERT_TRUE(EndedWith(run, {0})) << Describe(run);
    // always_xy makes pyproj return longitude first; in the axis order of EPSG:4326 itself
    // latitude comes first, and the two comparisons would be crossed.
    const std::string compare = R"(
import csv, sys
from pyproj import Transformer
t = Transformer.from_crs("EPSG:6933", "EPSG:4326", always_xy=True)
for r in csv.DictReader(open(sys.argv[1], encoding="utf-8", newline=""), delimiter="\t"):
    lon, lat = t.transform(float(r["Centroid_X"]), float(r["Centroid_Y"]))
    print(abs(lon - float(r["Centroid_Lon"])) < 1e-9 and abs(lat - float(r["Centroid_Lat"])) < 1e-9)
)";
    const std::string verdict = Python(compare, {out});
    // One line for each of the four boroughs, so a row too few or too many fails as well.
    EXPECT_EQ(verdict, "True\nTrue\nTrue\nTrue\n");
    const std::string header = "ID\tCentroid_X\tCentroid_Y\tCentroid_Lon\tCentroid_Lat\r\n";
    EXPECT_EQ(ReadFile(out).substr(0, header.size()), header);
}

// A single point's element carries its fields and its vertex's figures side by side, so a field
// named like a vertex number is escaped, but only when the numbers are written.
TEST_F(ExtraMeasures, FieldsNamedLikeTheVertexNumbersKeepTheirValuesInXml) {
    const std::string points = FromGeoJson("wells.gpkg", R"({"type": "FeatureCollection",
 "features": [{"type": "Feature", "properties": {"code": "w1", "Part": "north", "Vertex": "v"},
               "geometry": {"type": "Point", "coordinates": [5.5, 52.25]}}]})",
                                           "wells");
    // The same point is exported both ways, because the escaping must appear with the numbers and
    // stay away without them.
    for (const bool numbered : {true, false}) {
        const std::string out = Path(numbered ? "numbered.xml" : "plain.xml");
        std::vector<std::string> arguments{points, "-o",           out,          "--id",
                                           "code", "--all-fields", "--vertices", "-q"};
        if (numbered) {
            arguments.push_back("--vertex-index");
        }
        const Outcome run = Run(arguments);
        ASSERT_TRUE(EndedWith(run, {0})) << Describe(run);
        const std::string xml = ReadFile(out);
        // An XML element cannot carry two attributes of one name, so the field gives way to the
        // number. Its first letter is written as its hexadecimal code: P is 0x50, so Part becomes
        // _x0050_art, and V is 0x56. A lone point is part 0, ring 0, vertex 0, and its missing Z
        // and M are written as empty values.
        const std::string expected =
            numbered
                ? R"( _x0050_art="north" _x0056_ertex="v" Lng="5.5" Lat="52.25" PointZ="" )"
                  R"(PointM="" Part="0" Ring="0" Vertex="0" </point>)"
                : R"( Part="north" Vertex="v" Lng="5.5" Lat="52.25" PointZ="" PointM="" </point>)";
        EXPECT_NE(xml.find(expected), std::string::npos) << xml;
    }
}

TEST_F(ExtraMeasures, AMapWithoutAReferenceCannotBeMeasuredOnTheEllipsoid) {
    const std::string shapefile = FromGeoJson("plain.shp", kRoads, "plain");
    // A shapefile keeps its spatial reference in the .prj file beside it. With that gone and no
    // --srs given, the map has no reference, and the run must end with status 2 and say why.
    std::remove(Path("plain.prj").c_str());
    const Outcome run =
        Run({shapefile, "-o", Path("plain.txt"), "--perimeter", "--geodesic", "-q"});
    EXPECT_TRUE(EndedWith(run, {2})) << Describe(run);
    EXPECT_NE(run.err.find("Ellipsoidal measures need a horizontal spatial reference"),
              std::string::npos)
        << run.err;
}

TEST_F(ExtraMeasures, NumbersAndLonLatGoWithWhatTheyNumber) {
    // Each option is given without the one it builds on: --vertex-index lacks --vertices, and
    // --centroid-lonlat lacks --centroid.
    for (const char* option : {"--vertex-index", "--centroid-lonlat"}) {
        const Outcome run = Run({Path("any.gpkg"), "-o", Path("x.txt"), option});
        EXPECT_TRUE(EndedWith(run, {2})) << option << ": " << Describe(run);
    }
}

} // namespace
} // namespace tarnwick::reliability
