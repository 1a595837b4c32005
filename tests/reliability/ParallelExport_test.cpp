// End to end over a GeoPackage, which the workers read as ranges of feature IDs, each on its own
// handle, or which one reader reads for them when a filter selects the features: any number of
// threads writes the bytes one thread writes, and a feature the map has no shape for, or one
// whose value GDAL cannot read as stored, fails the run with the same report whatever the number
// of threads.

#include "tests/reliability/EndToEnd.h"

#include <ostream>
#include <sstream>

namespace tarnwick::reliability {
namespace {

// How feature 701 fails: a collection, which the map has no shape for, or a date that is not
// one, which GDAL warns of as it reads the feature.
enum class Failing { No, Shape, Value };

struct ParallelCase {
    const char* kind; // Point, LineString or Polygon
    const char* extension;
    bool vertices;
    Failing failing;
    bool oneReader = false; // a filter that selects every feature, read by the calling thread
};

void PrintTo(const ParallelCase& c, std::ostream* os) {
    *os << c.kind << "_" << c.extension << (c.vertices ? "_vertices" : "")
        << (c.failing == Failing::Shape ? "_failing" : "")
        << (c.failing == Failing::Value ? "_unreadableValue" : "")
        << (c.oneReader ? "_oneReader" : "");
}

// Enough features for several ranges per worker.
constexpr int kFeatures = 1300;
constexpr int kFailing = 700;

std::string Coordinates(const std::string& kind, int i) {
    std::ostringstream text;
    const double x = -10 + (i % 97) * 0.2;
    const double y = 40 + (i / 97) * 0.1;
    if (kind == "Point") {
        text << "[" << x << "," << y << "]";
        return text.str();
    }
    text << "[";
    const int count = 3 + i % 5;
    for (int v = 0; v < count; ++v) {
        text << (v ? "," : "") << "[" << x + v * 0.01 << "," << y + (v % 2) * 0.01 << "]";
    }
    if (kind == "Polygon") {
        text << ",[" << x << "," << y << "]]";
        std::string polygon = "[";
        polygon += text.str();
        polygon += ']';
        return polygon;
    }
    return text.str() + "]";
}

std::string Layer(const std::string& kind, bool failing) {
    std::ostringstream json;
    json << R"({"type":"FeatureCollection","features":[)";
    for (int i = 0; i < kFeatures; ++i) {
        json << (i ? "," : "") << R"({"type":"Feature","properties":{"code":")" << i % 37
             << R"(","name":"n\u00e9 )" << i << R"(","day":"2020-01-)" << 10 + i % 19
             << R"("},"geometry":)";
        if (failing && i == kFailing) {
            json << R"({"type":"GeometryCollection","geometries":[{"type":"Point",)"
                 << R"("coordinates":[1,2]}]})";
        } else {
            json << R"({"type":")" << kind << R"(","coordinates":)" << Coordinates(kind, i) << "}";
        }
        json << "}";
    }
    json << "]}";
    return json.str();
}

class ParallelExport : public EndToEnd, public ::testing::WithParamInterface<ParallelCase> {};

TEST_P(ParallelExport, AnyNumberOfThreadsWritesWhatOneThreadWrites) {
    const ParallelCase c = GetParam();
    const std::string dataset =
        FromGeoJson("layer.gpkg", Layer(c.kind, c.failing == Failing::Shape), "layer", "-f GPKG");
    if (c.failing == Failing::Value) {
        // The GeoPackage's triggers call functions that only GDAL's SQLite has.
        const std::string sql =
            "SELECT 'DROP TRIGGER \"' || name || '\";' FROM sqlite_master WHERE type = 'trigger'";
        const Outcome drops = Shell("sqlite3 " + Quote(dataset) + " " + Quote(sql), Path("e"));
        const Outcome updated =
            Shell("sqlite3 " + Quote(dataset) + " " +
                      Quote(drops.out + "UPDATE layer SET day = 'not a date' WHERE fid = 701;"),
                  Path("e"));
        ASSERT_EQ(updated.status, 0) << updated.err;
    }
    auto run = [&](const std::string& threads) {
        const std::string output = Path("out" + threads + "." + c.extension);
        std::vector<std::string> arguments = {
            dataset,       "-o",         output,         "--srs",     "EPSG:3857", "--area",
            "--perimeter", "--centroid", "--all-fields", "--threads", threads};
        if (c.vertices) {
            arguments.push_back("--vertices");
        }
        if (c.oneReader) {
            arguments.insert(arguments.end(), {"--where", "fid > 0"});
        }
        Outcome outcome = Run(arguments);
        outcome.out = ReadFile(output);
        // The report names the output; the two runs write to two files.
        std::string err = outcome.err;
        for (size_t at = err.find(output); at != std::string::npos; at = err.find(output)) {
            err.replace(at, output.size(), "OUTPUT");
        }
        outcome.err = err;
        return outcome;
    };
    const Outcome one = run("1");
    const bool failing = c.failing != Failing::No;
    ASSERT_TRUE(EndedWith(one, {failing ? 1 : 0})) << Describe(one);
    if (failing) {
        EXPECT_NE(one.err.find("feature 701"), std::string::npos) << one.err;
    } else {
        EXPECT_FALSE(one.out.empty());
    }
    for (const char* threads : {"3", "8"}) {
        const Outcome several = run(threads);
        EXPECT_EQ(several.status, one.status) << threads << " threads";
        EXPECT_EQ(several.err, one.err) << threads << " threads";
        EXPECT_TRUE(several.out == one.out) << threads << " threads: the files differ";
    }
}

std::vector<ParallelCase> Cases() {
    std::vector<ParallelCase> cases;
    for (const char* kind : {"Point", "LineString", "Polygon"}) {
        for (const char* extension : {"txt", "xml", "xls"}) {
            for (Failing failing : {Failing::No, Failing::Shape}) {
                cases.push_back({kind, extension, true, failing});
            }
        }
    }
    cases.push_back({"Polygon", "txt", false, Failing::No});
    cases.push_back({"Polygon", "xml", false, Failing::Shape});
    cases.push_back({"Polygon", "txt", true, Failing::No, true});
    cases.push_back({"Point", "xml", false, Failing::Shape, true});
    cases.push_back({"Polygon", "txt", true, Failing::Value}); // in the third range
    cases.push_back({"Point", "xml", true, Failing::Value});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(KindsWritersAndFailure, ParallelExport, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ParallelCase>& param) {
                             std::ostringstream name;
                             PrintTo(param.param, &name);
                             return name.str();
                         });

// Workbooks long enough that their rows go out in many batches: past the .xls rows, where an
// .xlsx sheet writes its rows out as it goes, and just within them for .xls, which holds them all.
struct LongWorkbookCase {
    const char* extension;
    int polygons; // of 15 vertex rows each
};

void PrintTo(const LongWorkbookCase& c, std::ostream* os) {
    *os << c.extension << "_" << c.polygons * 15 + 1 << "_rows";
}

class ParallelExportOfLongWorkbooks : public EndToEnd,
                                      public ::testing::WithParamInterface<LongWorkbookCase> {};

TEST_P(ParallelExportOfLongWorkbooks, EightThreadsWriteTheBytesOneThreadWrites) {
    const LongWorkbookCase c = GetParam();
    std::ostringstream json;
    json << R"({"type":"FeatureCollection","features":[)";
    for (int i = 0; i < c.polygons; ++i) {
        const double x = -10 + (i % 97) * 0.2;
        const double y = 40 + (i / 97) * 0.1;
        json << (i ? "," : "") << R"({"type":"Feature","properties":{"name":"n\u00e9 )" << i
             << R"("},"geometry":{"type":"Polygon","coordinates":[[)";
        for (int v = 0; v < 14; ++v) {
            json << "[" << x + v * 0.01 << "," << y + (v % 3) * 0.01 << "],";
        }
        json << "[" << x << "," << y << "]]]}}";
    }
    json << "]}";
    const std::string dataset = FromGeoJson("long.gpkg", json.str(), "long", "-f GPKG");
    auto run = [&](const char* threads) {
        const std::string output = Path(std::string("out") + threads + "." + c.extension);
        const Outcome outcome =
            Run({dataset, "-o", output, "-q", "--srs", "EPSG:3857", "--area", "--perimeter",
                 "--centroid", "--all-fields", "--vertices", "--threads", threads});
        EXPECT_TRUE(EndedWith(outcome, {0})) << threads << " threads: " << Describe(outcome);
        return ReadFile(output);
    };
    const std::string one = run("1");
    ASSERT_FALSE(one.empty());
    EXPECT_TRUE(run("8") == one) << "8 threads: the files differ";
}

INSTANTIATE_TEST_SUITE_P(PastAndWithinTheXlsRows, ParallelExportOfLongWorkbooks,
                         ::testing::Values(LongWorkbookCase{"xlsx", 4700},
                                           LongWorkbookCase{"xls", 4300}),
                         [](const ::testing::TestParamInfo<LongWorkbookCase>& param) {
                             std::ostringstream name;
                             PrintTo(param.param, &name);
                             return name.str();
                         });

} // namespace
} // namespace tarnwick::reliability
