// The command-line host's run called in-process, as a program embedding it would: two runs at
// once on two threads, one failing at a feature, each give the status, the messages and the
// file they give alone; and over a map that counts what it is asked, each layer and each field
// is looked up once.

#include "hosts/cli/CliRun.h"
#include "tests/support/FixedShape.h"
#include "tests/support/MapFixtures.h"
#include "tests/support/ScratchFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace tarnwick::cli {
namespace {

using testing::ScratchFolder;

// Features of a GeoJSON layer; NAME is null at `nullNameAt` (none when negative).
std::string GeoJson(const std::string& type, int features, int nullNameAt) {
    std::ostringstream text;
    text << "{\"type\":\"FeatureCollection\",\"features\":[";
    for (int i = 0; i < features; ++i) {
        const double x = i * 0.01, y = i * -0.005;
        text << (i ? "," : "") << "{\"type\":\"Feature\",\"properties\":{\"NAME\":";
        if (i == nullNameAt) {
            text << "null";
        } else {
            text << "\"f" << i << "\"";
        }
        text << ",\"VALUE\":" << i * 0.25 << "},\"geometry\":";
        if (type == "Point") {
            text << "{\"type\":\"Point\",\"coordinates\":[" << x << "," << y << "]}";
        } else {
            // A right triangle with sides of 1, its first corner repeated at the end because
            // GeoJSON rings must be closed.
            text << "{\"type\":\"Polygon\",\"coordinates\":[[[" << x << "," << y << "],[" << x + 1
                 << "," << y << "],[" << x + 1 << "," << y + 1 << "],[" << x << "," << y << "]]]}";
        }
        text << "}";
    }
    text << "]}";
    return text.str();
}

// All that a run leaves behind. The defaulted comparison takes in the status, the messages and the
// file's bytes, so one mixed-up byte makes two outcomes differ.
struct Outcome {
    int status = -1;
    std::string messages;
    std::string file;
    bool operator==(const Outcome&) const = default;
};

// Prints the file's size only, which keeps a failure readable with files of about a thousand
// features.
void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{status " << o.status << ", " << o.file.size() << " bytes, messages:\n"
        << o.messages << "}";
}

// Parses and runs one command line with streams of its own, so two threads calling it share none
// of these objects. The output path has to be the last argument, because it is taken from there to
// read the file back. A run that left no file gives an empty string.
Outcome RunOnce(const std::vector<std::string>& arguments) {
    Outcome outcome;
    std::ostringstream out, err;
    outcome.status = RunCli(ParseCommandLine(arguments), out, err);
    outcome.messages = out.str() + err.str();
    const std::string& output = arguments.at(arguments.size() - 1);
    std::ifstream file(output, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    outcome.file = bytes.str();
    return outcome;
}

TEST(CliRun, TwoRunsAtOnceInOneProcessGiveWhatEachGivesAlone) {
    ScratchFolder folder;
    // The null stands at feature 450 of 900, so the failure comes in the middle of the work and
    // not at its start.
    const std::string parcels = folder.Write("parcels.geojson", GeoJson("Polygon", 900, 450));
    const std::string wells = folder.Write("wells.geojson", GeoJson("Point", 1200, -1));
    // Polygons to text with NAME as identifier fail at its null; points go to XML on 3 threads.
    const auto failing = [&](const std::string& output) {
        return std::vector<std::string>{
            parcels,      "--id",      "NAME", "--area", "--perimeter",      "--centroid",
            "--vertices", "--threads", "2",    "-o",     folder.Path(output)};
    };
    const auto points = [&](const std::string& output) {
        return std::vector<std::string>{wells, "--all-fields", "--vertices",       "--threads",
                                        "3",   "-o",           folder.Path(output)};
    };
    const Outcome failingAlone = RunOnce(failing("alone.txt"));
    const Outcome pointsAlone = RunOnce(points("alone.xml"));
    // The lone runs are the measure for the rest, so they have to be right themselves. Without
    // these checks two runs that both failed early would compare equal.
    ASSERT_EQ(failingAlone.status, kExitFailed) << failingAlone.messages;
    ASSERT_NE(failingAlone.messages.find("Error Number"), std::string::npos)
        << failingAlone.messages;
    ASSERT_EQ(pointsAlone.status, kExitDone) << pointsAlone.messages;
    ASSERT_FALSE(pointsAlone.file.empty());

    // Several rounds give the threads more chances to overlap. File names differ from round to
    // round and from the lone runs, yet the messages must match, so a message that named the
    // output file would fail here.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string n = std::to_string(round);
        Outcome failingAtOnce, pointsAtOnce;
        std::thread first([&] { failingAtOnce = RunOnce(failing("at-once" + n + ".txt")); });
        std::thread second([&] { pointsAtOnce = RunOnce(points("at-once" + n + ".xml")); });
        // Both threads have to finish before the outcomes are read, as each writes to its own
        // variable without a lock.
        first.join();
        second.join();
        EXPECT_EQ(failingAtOnce, failingAlone);
        EXPECT_EQ(pointsAtOnce, pointsAlone);
    }
}

std::shared_ptr<memory::MemoryFeatureLayer> CountedLayer(const std::string& name, int32_t type) {
    auto layer = memory::MakeFeatureLayer(name, type,
                                          {{"OBJECTID", field_type::kOID},
                                           {"NAME", field_type::kString, "Name"},
                                           {"CODE", field_type::kString}});
    layer->Data()->AddFeature({int32_t{1}, std::string("first"), std::string("c1")},
                              testing::FixedPolygon({2.5, 7, 1, 1, {{0, 0, 0, 0}, {1, 0, 0, 0}}}));
    return layer;
}

// The options name the layers and fields the user's way (a field by its name, another by its
// alias); the map is walked once, and each layer's fields are listed once and read once each.
TEST(CliRun, EachLayerAndEachFieldIsLookedUpOncePerExport) {
    ScratchFolder folder;
    auto lakes = CountedLayer("lakes", geometry_type::kPolygon);
    auto roads = CountedLayer("roads", geometry_type::kPolyline);
    const auto map = memory::MakeMapApplication({memory::MakeGroup("water", {lakes}), roads}).map;
    const CliOptions options = ParseCommandLine(
        {"map", "--layer", "roads", "--layer", "lakes", "--id", "CODE", "--field", "NAME",
         "--field", "Name", "--area", "--threads", "1", "-q", "-o", folder.Path("out.txt")});
    std::ostringstream err;
    ASSERT_EQ(ExportFromMap(options, map, err), kExitDone) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(map->layerCounts, 1);
    EXPECT_EQ(map->layerReads, 2);
    for (const auto& layer : {lakes, roads}) {
        const memory::FieldLookups& lookups = layer->Data()->Lookups();
        EXPECT_EQ(lookups.lists, 1) << layer->Name();
        EXPECT_EQ(lookups.counts, 1) << layer->Name();
        EXPECT_EQ(lookups.reads, 3) << layer->Name();
        EXPECT_EQ(lookups.finds, 1) << layer->Name() << ": NAME, which is no listed text";
    }
    std::ifstream written(folder.Path("out-lakes.txt"), std::ios::binary);
    std::ostringstream bytes;
    bytes << written.rdbuf();
    EXPECT_EQ(bytes.str(), "ID\tArea\tName\r\nc1\t2.5\tfirst\r\n");
}

} // namespace
} // namespace tarnwick::cli
