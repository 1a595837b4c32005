// Datasets read over HTTP with range requests, as from a web server or an object store, and from
// inside a zip archive, through the command-line host: every output format equal to the same
// layer read from a local GeoPackage, filters, a server that goes away mid-export, and a token in
// the URL kept out of every message. One server for the whole program.

#include "EndToEnd.h"
#include "tests/support/LocalServers.h"
#include "tests/support/ScratchFolder.h"

#include <algorithm>

namespace tarnwick::reliability {
namespace {

using testing::RangeServer;

// Messages are searched for this exact text, so it has to be something no message would hold for
// another reason.
constexpr const char* kToken = "tok-Secret-123";

// Makes the datasets and starts the server once, before the first test. Nothing here fails a test:
// a problem is kept in reason, started stays false, and each Remote test skips itself with that
// reason.
class Served : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string examples = std::string(PROJECT_DIR) + "/examples/parcels.gpkg";
        // FlatGeobuf keeps no feature without a geometry and knows dates as date-times: the
        // GeoPackage to compare with is made from it. No spatial index, which would reorder.
        const std::string script = folder.Write("make.py", R"py(
import glob, zipfile
from osgeo import ogr, osr
# Enough points that reading them takes many requests.
reference = osr.SpatialReference()
reference.ImportFromEPSG(4326)
dataset = ogr.GetDriverByName("FlatGeobuf").CreateDataSource("grid.fgb")
layer = dataset.CreateLayer("grid", reference, ogr.wkbPoint, ["SPATIAL_INDEX=NO"])
layer.CreateField(ogr.FieldDefn("n", ogr.OFTInteger))
for i in range(20000):
    feature = ogr.Feature(layer.GetLayerDefn())
    feature.SetField("n", i)
    feature.SetGeometry(ogr.CreateGeometryFromWkt("POINT (%g %g)" % (i % 200 * 0.01, i // 200 * 0.01)))
    layer.CreateFeature(feature)
dataset = None
with zipfile.ZipFile("parcels.zip", "w") as archive:
    for name in sorted(glob.glob("parcels.*")):
        if name.endswith((".shp", ".shx", ".dbf", ".prj", ".cpg")):
            archive.write(name)
)py");
        // The order matters, as each step reads what an earlier one wrote: the GeoPackage comes
        // from the FlatGeobuf, the shapefile from the GeoPackage, and make.py packs the
        // shapefile's parts before grid.gpkg is made from its grid.fgb. The && chain stops at the
        // first step that fails, so status tells of them all. The grid has 200 columns and 100
        // rows: point 399 lies at 1.99, 0.01.
        const testing::CommandResult made = testing::RunCommand(
            "cd " + testing::Quoted(folder.Root()) + " && ogr2ogr -lco SPATIAL_INDEX=NO " +
            "parcels.fgb " + testing::Quoted(examples) + " && ogr2ogr parcels.gpkg parcels.fgb" +
            " && ogr2ogr -lco ENCODING=UTF-8 parcels.shp parcels.gpkg && /usr/bin/python3 make.py" +
            " && ogr2ogr grid.gpkg grid.fgb");
        if (made.status != 0) {
            reason = "the served datasets could not be made: " + made.output;
            return;
        }
        // Started only once the files are complete, so no request can meet a half-written dataset.
        if (!server.Start(folder.Root(), reason)) {
            return;
        }
        started = true;
    }

    // Declared before the server, and so destroyed after it: members go in reverse order, and the
    // folder outlives the server that reads from it.
    testing::ScratchFolder folder;
    RangeServer server;
    bool started = false;
    std::string reason;
};

// GoogleTest takes ownership of the environment and deletes it, so this pointer must not be
// deleted here. Registering it while globals are initialised puts it in place before the tests
// run.
Served* const gServed = static_cast<Served*>(::testing::AddGlobalTestEnvironment(new Served()));

class Remote : public EndToEnd {
public:
    // GTEST_SKIP returns from this function, so the base's SetUp is not reached, and GoogleTest
    // then leaves out the test body as well.
    void SetUp() override {
        if (!gServed->started) {
            GTEST_SKIP() << "no HTTP range server could be started: " << gServed->reason;
        }
        EndToEnd::SetUp();
    }
    // The same folder the server serves, read from disk, so a local and a remote export start from
    // identical bytes.
    static std::string Local(const std::string& name) { return gServed->folder.Path(name); }
    // A served file through GDAL's HTTP reader; the token is ignored by the server, as a signed
    // URL's query would be by a store that accepts it.
    static std::string Url(const std::string& name) {
        return "/vsicurl/" + gServed->server.Root() + name + "?token=" + kToken;
    }
    // Every export made through here also has its error text searched for the token, so a test
    // that only compares contents still checks that the token stays hidden.
    std::string Export(const std::string& source, const std::string& output,
                       const std::vector<std::string>& options) {
        std::string error;
        const std::string path = Exported(source, output, options, &error);
        EXPECT_EQ(error.find(kToken), std::string::npos) << error;
        return path;
    }
};

// Both sides of a comparison use these same options, which leaves the source as the only
// difference.
const std::vector<std::string> kOptions = {
    "--srs",   "EPSG:3857", "--id",    "code",    "--area",  "--perimeter", "--centroid",
    "--field", "name",      "--field", "area_ha", "--field", "surveyed",    "--vertices"};

struct ServedCase {
    const char* dataset;
    const char* format;
};

void PrintTo(const ServedCase& c, std::ostream* os) {
    *os << c.dataset << " to " << c.format;
}

class ServedFormats : public Remote, public ::testing::WithParamInterface<ServedCase> {};

// The expected content always comes from the local GeoPackage, even when a FlatGeobuf is served,
// so the case covers the change of format as well as the transport.
TEST_P(ServedFormats, ExportEqualsTheSameLayerReadFromALocalGeoPackage) {
    const std::string format = GetParam().format;
    const std::string expected =
        Content(format, Export(Local("parcels.gpkg"), "local." + format, kOptions));
    // Two empty exports would be equal too; this keeps such a pair from passing.
    EXPECT_GT(expected.size(), 100u);
    // The server is shared by all tests and its counter keeps running, so only the growth from
    // here on belongs to this export.
    const int rangesBefore = gServed->server.RangeRequests();
    const std::string served = Export(Url(GetParam().dataset), "served." + format, kOptions);
    EXPECT_EQ(Content(format, served), expected);
    // Equal content alone would not show that the file was read in parts.
    EXPECT_GT(gServed->server.RangeRequests(), rangesBefore) << "no range was asked for";
}

INSTANTIATE_TEST_SUITE_P(
    Datasets, ServedFormats,
    ::testing::Values(ServedCase{"parcels.fgb", "txt"}, ServedCase{"parcels.fgb", "xml"},
                      ServedCase{"parcels.fgb", "xls"}, ServedCase{"parcels.fgb", "xlsx"},
                      ServedCase{"parcels.gpkg", "txt"}, ServedCase{"parcels.gpkg", "xml"},
                      ServedCase{"parcels.gpkg", "xls"}, ServedCase{"parcels.gpkg", "xlsx"}),
    [](const auto& test) {
        // GoogleTest allows only letters, digits and underscores in a name, so "parcels.fgb" with
        // "txt" becomes parcels_fgb_txt.
        std::string name = std::string(test.param.dataset) + "_" + test.param.format;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

TEST_F(Remote, WhereSelectsOverHttpAsOnALocalFile) {
    const std::vector<std::string> options = {"--id", "code", "--area", "--where", "area_ha > 1"};
    const std::string expected = ReadFile(Export(Local("parcels.gpkg"), "local.txt", options));
    // The first and last line ends differ only if there are at least two, that is a header and one
    // selected row. With the header alone both searches give the same position.
    EXPECT_NE(expected.find('\n'), expected.rfind('\n')) << "nothing matched";
    for (const char* name : {"parcels.fgb", "parcels.gpkg"}) {
        EXPECT_EQ(ReadFile(Export(Url(name), "served.txt", options)), expected) << name;
    }
}

// Several readers on one remote file could each fetch the same pages again. The test exports the
// grid with one thread and with four, and compares both the text and the number of requests.
TEST_F(Remote, AGeoPackageReadOnSeveralThreadsAsksForNoMoreThanOnOne) {
    const std::vector<std::string> options = {"--id", "n", "--vertices"};
    // Returns the requests this one export caused, with its text. The count is a difference of the
    // shared counter, so nothing else may use the server in the meantime.
    auto requests = [&](const char* threads, const char* output) {
        const int before = gServed->server.Requests();
        std::vector<std::string> given = options;
        given.insert(given.end(), {"--threads", threads});
        const std::string text = ReadFile(Export(Url("grid.gpkg"), output, given));
        return std::pair{gServed->server.Requests() - before, text};
    };
    const auto one = requests("1", "one.txt");
    const auto four = requests("4", "four.txt");
    // Equal text also means equal order: the rows must not depend on which thread finishes first.
    EXPECT_EQ(four.second, one.second);
    // With a file fetched in one or two requests the comparison below would say nothing.
    EXPECT_GT(one.first, 2);
    // Four threads may ask for up to a fifth more, written in whole numbers to avoid a division.
    // If one thread needs 50 requests, 60 pass (300 against 300) and 61 do not (305).
    EXPECT_LE(four.first * 5, one.first * 6)
        << four.first << " requests on 4 threads, " << one.first << " on one";
}

TEST_F(Remote, ZippedShapefileEqualsTheShapefileLocallyAndOverHttp) {
    // The unpacked shapefile is the baseline, not the GeoPackage, so whatever the conversion to a
    // shapefile changes is the same on both sides.
    const std::string expected = ReadFile(Export(Local("parcels.shp"), "local.txt", kOptions));
    EXPECT_GT(expected.size(), 100u);
    // GDAL's file systems can be chained: /vsizip/ is followed by the path of the archive, and in
    // the second case that path itself begins with /vsicurl/, hence the double slash.
    for (const std::string& zipped :
         {"/vsizip/" + Local("parcels.zip") + "/parcels.shp",
          "/vsizip//vsicurl/" + gServed->server.Root() + "parcels.zip/parcels.shp"}) {
        EXPECT_EQ(ReadFile(Export(zipped, "zipped.txt", kOptions)), expected) << zipped;
    }
}

TEST_F(Remote, MissingFileIsRefusedWithoutShowingTheToken) {
    const Outcome run = Run({Url("nothing-here.fgb"), "--list"});
    EXPECT_TRUE(EndedWith(run, {2}));
    // The URL is still named so that the user can find the mistake; only the token's value gives
    // way to asterisks.
    EXPECT_NE(run.err.find("nothing-here.fgb?token=***"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(kToken), std::string::npos) << run.err;
}

class ServerGone : public Remote, public ::testing::WithParamInterface<const char*> {};

TEST_P(ServerGone, MidExportFailsKeepsTheOldOutputAndHidesTheToken) {
    // As many requests as opening and counting take, then one more, then none: the server goes
    // away while the features are read. Each path counts its own requests.
    const int before = gServed->server.Requests();
    // An allowance of 1000 lets the listing finish undisturbed, so the requests counted are those
    // it really needs. The format in the query gives each case a URL of its own.
    const std::string probe = "fail-after/1000/grid.fgb?probe=" + std::string(GetParam());
    ASSERT_TRUE(EndedWith(Run({"/vsicurl/" + gServed->server.Root() + probe, "--list"}), {0}));
    // If the listing takes 3 requests, the failing URL allows 4: opening gets through, one more is
    // answered, and the next one fails while features are being read.
    const int opening = gServed->server.Requests() - before;
    const std::string failing = "/vsicurl/" + gServed->server.Root() + "fail-after/" +
                                std::to_string(opening + 1) + "/grid.fgb?run=" + GetParam() +
                                "&token=" + kToken;
    const std::string output = Path(std::string("out.") + GetParam());
    // --force allows this file to be replaced, so its survival shows that a failed export does not
    // overwrite it.
    WriteFile(output, "the earlier export");
    const Outcome run = Run({failing, "-o", output, "-q", "--force", "--id", "n", "--vertices"});
    // Status 1 is for an export that broke off; a dataset that cannot be opened at all ends with
    // 2, as in the test of the missing file.
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_EQ(ReadFile(output), "the earlier export");
    EXPECT_NE(run.err.find("grid.fgb?run="), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(kToken), std::string::npos) << run.err;
}

// Every output format is tried, as each must leave the earlier file alone; the value serves as
// file extension and as part of the query.
INSTANTIATE_TEST_SUITE_P(Formats, ServerGone, ::testing::Values("txt", "xml", "xls", "xlsx"));

} // namespace
} // namespace tarnwick::reliability
