// A layer whose features have several kinds of shape, through the command-line host: listed once
// for each kind, each exporting only its own features as an independent reading of the file
// sorts them, and a shape that does not fit its layer named with its feature and layer.

#include "tests/reliability/EndToEnd.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace tarnwick::reliability {
namespace {

constexpr const char* kMixed = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"n": 1}, "geometry": {"type": "Point", "coordinates": [1, 1]}},
 {"type": "Feature", "properties": {"n": 2}, "geometry": {"type": "LineString",
  "coordinates": [[0, 0], [3, 4]]}},
 {"type": "Feature", "properties": {"n": 3}, "geometry": {"type": "Polygon",
  "coordinates": [[[0, 0], [4, 0], [4, 4], [0, 4], [0, 0]]]}},
 {"type": "Feature", "properties": {"n": 4}, "geometry": {"type": "MultiPoint",
  "coordinates": [[5, 5], [6, 6]]}},
 {"type": "Feature", "properties": {"n": 5}, "geometry": {"type": "MultiLineString",
  "coordinates": [[[0, 0], [0, 2]], [[1, 0], [1, 1]]]}},
 {"type": "Feature", "properties": {"n": 6}, "geometry": null},
 {"type": "Feature", "properties": {"n": 7}, "geometry": {"type": "MultiPolygon",
  "coordinates": [[[[10, 10], [11, 10], [11, 11], [10, 10]]]]}}]})";

// The identifiers of each kind, as Python reads the file: "Point 1 4" and so on, a line a kind.
constexpr const char* kSortByKind = R"(
import json, sys
kinds = {"Point": "Point", "MultiPoint": "Point", "LineString": "LineString",
         "MultiLineString": "LineString", "Polygon": "Polygon", "MultiPolygon": "Polygon"}
ids = {}
for feature in json.load(open(sys.argv[1]))["features"]:
    if feature["geometry"]:
        ids.setdefault(kinds[feature["geometry"]["type"]], []).append(str(feature["properties"]["n"]))
for kind in ("Point", "LineString", "Polygon"):
    print(kind, " ".join(ids[kind]))
)";

// A text export's identifiers, once each, in order.
std::string Identifiers(const std::string& text) {
    std::string ids;
    std::string last;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const std::string id = line.substr(0, line.find('\t'));
        if (id != last) {
            ids += " " + id;
        }
        last = id;
    }
    return ids;
}

class LayerKinds : public EndToEnd {};

TEST_F(LayerKinds, AreListedOnceEachAndEachExportsItsOwnFeatures) {
    const std::string source = Path("mixed.geojson");
    WriteFile(source, kMixed);
    const Outcome listed = Run({source, "--list"});
    ASSERT_TRUE(EndedWith(listed, {0})) << Describe(listed);
    EXPECT_NE(listed.out.find("  mixed Point  (group mixed)  Point  2 features\n"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("  mixed LineString  (group mixed)  Polyline  2 features\n"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("  mixed Polygon  (group mixed)  Polygon  2 features\n"),
              std::string::npos)
        << listed.out;

    const std::string expected = Python(kSortByKind, {source});
    Exported(source, "all.txt", {"--all-layers", "--id", "n", "--vertices", "--area"});
    std::string ours;
    for (const char* kind : {"Point", "LineString", "Polygon"}) {
        ours += std::string(kind) +
                Identifiers(ReadFile(Path(std::string("all-mixed ") + kind + ".txt"))) + "\n";
    }
    EXPECT_EQ(ours, expected);

    // Named with its kind, a layer is read without a look at its kinds first: the same file.
    const std::string named = Exported(
        source, "named.txt", {"--layer", "mixed Polygon", "--id", "n", "--vertices", "--area"});
    EXPECT_EQ(ReadFile(named), ReadFile(Path("all-mixed Polygon.txt")));
    EXPECT_NE(ReadFile(named).find("\r\n3\t16\t0\t0\t"), std::string::npos) << ReadFile(named);
}

TEST_F(LayerKinds, AShapeThatDoesNotFitItsLayerNamesTheFeatureAndTheLayer) {
    const std::string source = Path("mixed.geojson");
    WriteFile(source, kMixed);
    const Outcome outcome =
        Run({source, "--layer", "mixed LineString", "--kind", "polygon", "-o", Path("out.txt")});
    ASSERT_TRUE(EndedWith(outcome, {1})) << Describe(outcome);
    EXPECT_NE(outcome.err.find("Feature with ID '1' of layer 'mixed LineString': Type mismatch"),
              std::string::npos)
        << outcome.err;
}

TEST_F(LayerKinds, UnnamedAreReadAsTheyComeAndRefusedAtAShapeOfAnotherKind) {
    const std::string source = Path("mixed.geojson");
    WriteFile(source, kMixed);
    WriteFile(Path("out.txt"), "the earlier export");
    const Outcome outcome = Run({source, "-o", Path("out.txt"), "--force"});
    ASSERT_TRUE(EndedWith(outcome, {1})) << Describe(outcome);
    EXPECT_NE(outcome.err.find("holds shapes of several kinds: feature 1 is a LINESTRING where its "
                               "first shape was a Point; export each kind as a layer of its own, "
                               "named 'mixed Point', 'mixed LineString' and so on"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(ReadFile(Path("out.txt")), "the earlier export");
}

} // namespace
} // namespace tarnwick::reliability
