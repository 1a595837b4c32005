// GDAL's own options through the command-line host, run for real: open options that make a
// CSV's columns points, an SQL statement's result as the layer, a spatial filter judged by
// ogr2ogr's and sent to an OGC API - Features server started here, every geometry column, a
// configuration secret kept out of every message, and a source read once.

#include "tests/reliability/EndToEnd.h"
#include "tests/support/LocalServers.h"
#include "tests/support/ScratchFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick::reliability {
namespace {

// The lines of a text export after its header, with the ID and the point's X and Y alone.
std::string Points(const std::string& text) {
    // The columns are found from the row's end, because the number of measures and fields between
    // the ID and the coordinates varies with the options: X is the fourth cell from the last and Y
    // the third. Rows end in "\r\n" and getline takes off just the "\n", so the "\r" stays in the
    // last cell and keeps that cell present even when its column is empty. A row of fewer than
    // four cells makes the index wrap round, and at() throws instead of reading out of bounds.
    std::string rows;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line); // the header
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) {
            cells.push_back(cell);
        }
        rows += cells.at(0) + " " + cells.at(cells.size() - 4) + " " + cells.at(cells.size() - 3) +
                "\n";
    }
    return rows;
}

// Adds nothing to EndToEnd but a suite name; ReadOnce below derives from it too.
class GdalOptions : public EndToEnd {};

TEST_F(GdalOptions, ACsvsCoordinateColumnsArePointsWithTheOpenOptionsTheRefusalNames) {
    const std::string csv = Path("wells.csv");
    WriteFile(csv, "name,lon,lat\nw1,10.5,50.25\nw2,11,51\n");
    // No open options here, so the columns are plain attributes and the run has to stop with
    // status 2 and spell out the options that would help.
    const Outcome refused = Run({csv, "-o", Path("out.txt")});
    ASSERT_TRUE(EndedWith(refused, {2})) << Describe(refused);
    EXPECT_NE(refused.err.find("'" + csv +
                               "' has none; the columns of 'wells' look like coordinates: --oo "
                               "X_POSSIBLE_NAMES=lon --oo Y_POSSIBLE_NAMES=lat would read them "
                               "as points"),
              std::string::npos)
        << refused.err;

    // The same two options the refusal suggested, so the advice itself is put to the test. One is
    // given as "--oo" with a separate value and the other as "--open-option=", which covers both
    // spellings.
    const std::string out =
        Exported(csv, "out.txt",
                 {"--oo", "X_POSSIBLE_NAMES=lon", "--open-option=Y_POSSIBLE_NAMES=lat", "--id",
                  "name", "--vertices"});
    EXPECT_EQ(Points(ReadFile(out)), "w1 10.5 50.25\nw2 11 51\n");

    // The final S is missing from the name. Listing alone must already refuse it, since a mistyped
    // option that was passed over would leave the user with a layer without points and no hint
    // why.
    const Outcome unknown = Run({csv, "--oo", "X_POSSIBLE_NAME=lon", "--list"});
    ASSERT_TRUE(EndedWith(unknown, {2})) << Describe(unknown);
    EXPECT_NE(unknown.err.find("No dataset's driver takes the open option 'X_POSSIBLE_NAME'"),
              std::string::npos)
        << unknown.err;
}

TEST_F(GdalOptions, ASpreadsheetsCoordinateColumnsArePointsWithTheStatementTheRefusalNames) {
    // Made as a user's spreadsheet would be: numbers in the cells.
    WriteFile(Path("sites.csv"), "site,x,y\ns1,1.5,2.5\ns2,3,4\n");
    const std::string ods = Path("sites.ods");
    // ogr2ogr takes the destination first and then the source. Without AUTODETECT_TYPE the CSV
    // driver gives its columns as text, and the sheet would hold strings instead of numbers.
    const Outcome made =
        Shell("ogr2ogr -oo AUTODETECT_TYPE=YES " + Quote(ods) + " " + Quote(Path("sites.csv")),
              Path("made.err"));
    ASSERT_TRUE(EndedWith(made, {0})) << Describe(made);
    const Outcome refused = Run({ods, "-o", Path("out.txt")});
    ASSERT_TRUE(EndedWith(refused, {2})) << Describe(refused);
    // One string serves as the expected advice and as the argument of the next run, so the
    // suggested statement is proved to work exactly as it is printed.
    const std::string statement = R"(SELECT *, MakePoint("x", "y") AS geometry FROM "sites")";
    EXPECT_NE(refused.err.find("look like coordinates: --sql '" + statement +
                               "' --dialect SQLITE would read them as points"),
              std::string::npos)
        << refused.err;
    const std::string out = Exported(
        ods, "out.txt", {"--sql", statement, "--dialect", "SQLITE", "--id", "site", "--vertices"});
    EXPECT_EQ(Points(ReadFile(out)), "s1 1.5 2.5\ns2 3 4\n");
}

TEST_F(GdalOptions, AStatementsResultIsExportedUnderTheOutputWhereAndIdentifierRules) {
    const std::string parcels = std::string(PROJECT_DIR) + "/examples/parcels.gpkg";
    // The codes are text, so the comparison goes character by character: '0815' is below '100'
    // because '0' sorts before '1', although 815 is the larger number.
    const std::vector<std::string> statement = {
        "--sql",
        "SELECT code, name, ST_Area(geom) AS degrees, geom FROM parcels WHERE code < '100' AND "
        "geom IS NOT NULL",
        "--dialect", "SQLITE"};
    std::vector<std::string> options = statement;
    // The filter applies to the statement's result: '007' passes code < '100' and has to be
    // dropped here. The ogrinfo query below folds both conditions into one WHERE.
    options.insert(options.end(),
                   {"--where", "code <> '007'", "--id", "code", "--area", "--field", "degrees"});
    const std::string text = ReadFile(Exported(parcels, "out.txt", options));
    // Judged by the same statement through ogr2ogr: the area SQLite computed is the one we did.
    const Outcome judged =
        Shell("(ogrinfo -q -ro " + Quote(parcels) + " -dialect SQLITE -sql \"SELECT code, " +
                  "ST_Area(geom) AS a FROM parcels WHERE code < '100' AND geom IS NOT NULL AND "
                  "code <> '007' " +
                  "ORDER BY fid\"" + " | sed -n 's/.*code (String) = //p')",
              Path("judged.err"));
    std::string codes;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    // getline removes the "\n" of the line ending and leaves the "\r", which therefore belongs to
    // the expected header.
    EXPECT_EQ(line, "ID\tArea\tdegrees\r");
    while (std::getline(lines, line)) {
        const std::string code = line.substr(0, line.find('\t'));
        codes += code + "\n";
        // The cells are cut out by position. In "001\t2.5\t2.5\r" the code has 3 characters, so
        // the area starts at 4; the second tab is at 7, which gives a length of 7 - 3 - 1 = 3. For
        // the last cell stod stops at the "\r" by itself.
        const size_t second = line.find('\t', code.size() + 1);
        const double area = std::stod(line.substr(code.size() + 1, second - code.size() - 1));
        const double degrees = std::stod(line.substr(second + 1));
        // The tolerance is relative, since areas in square degrees can be so small that a fixed
        // one would let wrong figures through.
        EXPECT_NEAR(area, degrees, 1e-9 * degrees) << line;
    }
    EXPECT_EQ(codes, judged.out) << judged.err;
    // The fixed list guards the comparison above, which two empty results would also pass: the
    // status of the pipeline is sed's, so a failing ogrinfo would show just as missing codes.
    EXPECT_EQ(codes, "001\n012\n040\n0815\n");

    // A statement the dataset refuses changes nothing on disk.
    WriteFile(Path("kept.txt"), "earlier\n");
    // With --force the existing file may be replaced, so its survival shows that the statement is
    // tried before the output is touched.
    const Outcome refused =
        Run({parcels, "--sql", "SELECT * FROM nowhere", "-o", Path("kept.txt"), "--force"});
    ASSERT_TRUE(EndedWith(refused, {2})) << Describe(refused);
    EXPECT_NE(refused.err.find("The SQL statement is refused by '" + parcels + "'"),
              std::string::npos)
        << refused.err;
    // The name of the missing table shows that the reason for the refusal reaches the user, not
    // just the fact of it.
    EXPECT_NE(refused.err.find("nowhere"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(Path("kept.txt")), "earlier\n");
}

TEST_F(GdalOptions, TheSpatialFilterKeepsWhatOgr2ogrKeepsForTheSameBox) {
    const std::string parcels = std::string(PROJECT_DIR) + "/examples/parcels.gpkg";
    // In Web Mercator, so that the box in degrees must be taken into it.
    const Outcome made =
        Shell("ogr2ogr -t_srs EPSG:3857 " + Quote(Path("mercator.gpkg")) + " " + Quote(parcels),
              Path("made.err"));
    ASSERT_TRUE(EndedWith(made, {0})) << Describe(made);
    const std::vector<std::string> box = {"9.1005", "45.4005", "9.1020", "45.4015"};
    // The option takes four separate arguments in the order west, south, east, north, the same as
    // ogr2ogr's -spat, so one list feeds both programs.
    std::vector<std::string> options = {"--spat"};
    options.insert(options.end(), box.begin(), box.end());
    options.insert(options.end(), {"--spat-srs", "EPSG:4326", "--id", "code"});
    const std::string ours = ReadFile(Exported(Path("mercator.gpkg"), "out.txt", options));
    // tail drops the CSV header, and tr removes the quotes that the driver can put around text
    // that looks like a number, so that "001" compares equal to 001.
    const Outcome theirs =
        Shell("(ogr2ogr -f CSV /vsistdout/ " + Quote(Path("mercator.gpkg")) + " -spat " + box[0] +
                  " " + box[1] + " " + box[2] + " " + box[3] +
                  " -spat_srs EPSG:4326 -select code | tail -n +2 | tr -d '\"')",
              Path("theirs.err"));
    std::string ids;
    std::istringstream lines(ours);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        // The ID is the sole column, so the cell ends at the "\r" and not at a tab.
        ids += line.substr(0, line.find('\r')) + "\n";
    }
    EXPECT_EQ(ids, theirs.out) << theirs.err;
    // Equal lists prove little if the box keeps nothing or everything; these two checks make sure
    // that it keeps some parcels and drops at least one.
    EXPECT_FALSE(ids.empty());
    EXPECT_LT(std::count(ids.begin(), ids.end(), '\n'), 6) << "the box keeps them all";
}

TEST_F(GdalOptions, EveryGeometryColumnIsALayerAndEitherIsExported) {
    const std::string csv = Path("sites.csv");
    // GDAL's CSV driver takes columns whose names begin with _WKT as geometry columns and puts
    // "geom_" before the name, hence geom__WKTcentre with two underscores. The polygons are quoted
    // because their coordinates contain commas.
    WriteFile(csv, "_WKTarea,_WKTcentre,name\n"
                   "\"POLYGON((0 0,2 0,2 2,0 2,0 0))\",\"POINT(1 1)\",a\n"
                   "\"POLYGON((10 0,12 0,12 2,10 0))\",\"POINT(11 1)\",b\n");
    const Outcome listed = Run({csv, "--list"});
    ASSERT_TRUE(EndedWith(listed, {0})) << Describe(listed);
    EXPECT_NE(listed.out.find("  sites  (group sites)  Polygon  2 features\n"), std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("  sites(geom__WKTcentre)  (group sites)  Point  2 features\n"),
              std::string::npos)
        << listed.out;
    const std::string byName = Exported(
        csv, "named.txt", {"--layer", "sites(geom__WKTcentre)", "--id", "name", "--vertices"});
    EXPECT_EQ(Points(ReadFile(byName)), "a 1 1\nb 11 1\n");
    // --geom-field reaches the second column without the layer's listed name. Both ways must give
    // the same bytes.
    const std::string byOption = Exported(
        csv, "option.txt", {"--geom-field", "geom__WKTcentre", "--id", "name", "--vertices"});
    EXPECT_EQ(ReadFile(byOption), ReadFile(byName));
}

TEST_F(GdalOptions, AConfigurationSecretIsNeverShown) {
    const std::string secret = "Zq7-SECRET-value";
    // GDAL's S3 reader signs with the key and, failing, names the store; curl's reader takes
    // the headers and the user's password.
    const int closed = testing::FreeLoopbackPort();
    // The secret is passed both as a separate value and within "--config=KEY=VALUE". CPL_DEBUG
    // turns on GDAL's own log in the second case, where the headers could slip out. The third case
    // ends in a --config without its value, so the complaint about the command line is tested with
    // a secret already among the arguments.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"/vsis3/bucket/parcels.gpkg", "--config", "AWS_SECRET_ACCESS_KEY", secret, "--config",
              "AWS_ACCESS_KEY_ID", "ann", "--config", "AWS_S3_ENDPOINT",
              "127.0.0.1:" + std::to_string(closed), "--config", "AWS_HTTPS", "NO", "--list"},
             {"/vsicurl/http://127.0.0.1:" + std::to_string(closed) + "/p.gpkg",
              "--config=GDAL_HTTP_HEADERS=Authorization: Bearer " + secret, "--config",
              "GDAL_HTTP_USERPWD", "ann:" + secret, "--config", "CPL_DEBUG", "ON", "-o",
              Path("out.txt")},
             {Path("missing.gpkg"), "--config", "PG_PASSWORD", secret, "--config"}}) {
        const Outcome outcome = Run(arguments);
        // Either failure status will do, because the cases stop at different stages; what matters
        // is that both output streams are free of the secret.
        EXPECT_TRUE(EndedWith(outcome, {1, 2})) << Describe(outcome);
        EXPECT_EQ(outcome.err.find(secret), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out.find(secret), std::string::npos) << outcome.out;
    }
}

TEST_F(GdalOptions, ACircleIsMeasuredAsTheCircleItIsProjectedOrNot) {
    // A disc of radius 1 without a reference, and one of radius 100 in UTM zone 32N.
    Python(R"py(
import sys
from osgeo import ogr, osr
utm = osr.SpatialReference()
utm.ImportFromEPSG(32632)
dataset = ogr.GetDriverByName("GPKG").CreateDataSource(sys.argv[1])
for name, reference, wkt in [
        ("plain", None, "CURVEPOLYGON (CIRCULARSTRING (0 0,2 0,0 0))"),
        ("utm", utm, "CURVEPOLYGON (CIRCULARSTRING (499900 5000000,500100 5000000,499900 5000000))")]:
    layer = dataset.CreateLayer(name, reference, ogr.wkbCurvePolygon)
    feature = ogr.Feature(layer.GetLayerDefn())
    feature.SetGeometry(ogr.CreateGeometryFromWkt(wkt))
    layer.CreateFeature(feature)
)py",
           {Path("discs.gpkg")});
    // Exports one disc and returns its area and perimeter. The stream operators skip tabs and line
    // ends, and a figure that cannot be read is left at 0, which fails the expectations below.
    auto figures = [&](const std::vector<std::string>& options) {
        std::istringstream text(ReadFile(Exported(Path("discs.gpkg"), "out.txt", options)));
        std::string header, id;
        double area = 0, perimeter = 0;
        std::getline(text, header);
        text >> id >> area >> perimeter;
        return std::pair{area, perimeter};
    };
    const auto plain = figures({"--layer", "plain", "--area", "--perimeter"});
    // The arc starts and ends at (0, 0) and passes through (2, 0), which makes a full circle of
    // radius 1 about (1, 0). The tolerance tells the true arc from a polygon drawn along it: 360
    // chords would give an area of about 3.14143, already wrong by 1.6e-4.
    EXPECT_NEAR(plain.first, std::numbers::pi, 1e-9);
    EXPECT_NEAR(plain.second, 2 * std::numbers::pi, 1e-9);
    // UTM with twice its scale: each figure is the circle's, doubled in each direction.
    const auto doubled =
        figures({"--layer", "utm", "--area", "--perimeter", "--srs",
                 "+proj=tmerc +lon_0=9 +k_0=1.9992 +x_0=1000000 +datum=WGS84 +units=m +no_defs"});
    EXPECT_NEAR(doubled.first, 4e4 * std::numbers::pi, 4e4 * std::numbers::pi * 1e-9);
    EXPECT_NEAR(doubled.second, 400 * std::numbers::pi, 400 * std::numbers::pi * 1e-9);
}

// The bytes a run read from the files of the folder, as strace saw the kernel serve them.
long BytesRead(const std::string& trace, const std::string& folder) {
    long bytes = 0;
    std::istringstream lines(ReadFile(trace));
    for (std::string line; std::getline(lines, line);) {
        // The search runs from the end because the quoted data earlier in the line could itself
        // contain ") = ". The count starts 4 characters on, after that text: ") = 4096" adds 4096.
        const size_t returned = line.rfind(") = ");
        // strace -y writes the path in angle brackets after the descriptor. The slash after the
        // folder keeps out a sibling whose name merely begins the same, and the space before the
        // call's name comes from the process number that strace -f puts first.
        if (line.find("<" + folder + "/") != std::string::npos && returned != std::string::npos &&
            (line.find(" read(") != std::string::npos ||
             line.find(" pread64(") != std::string::npos)) {
            bytes += std::atol(line.c_str() + returned + 4);
        }
    }
    return bytes;
}

// strace before a command; LeakSanitizer cannot run under ptrace.
std::string Traced(const std::string& trace) {
    // The shell expansion keeps options that are already set and adds a colon, so "a=1" becomes
    // "a=1:detect_leaks=0"; with none set it yields nothing. -f follows child processes and
    // threads, and -y prints the paths that BytesRead looks for. The trailing space lets a command
    // follow directly.
    return "env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
           "strace -f -qq -y -e trace=read,pread64 -o " +
           Quote(trace) + " ";
}

// One source format: the driver is the name ogr2ogr takes after -f, and the options are added to
// our own run alone.
struct ReadOnceCase {
    const char* name;
    const char* driver;
    const char* file; // in a folder of its own
    std::vector<std::string> options;
};

// GoogleTest finds this by its argument's namespace and shows the case's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const ReadOnceCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadOnce : public GdalOptions, public ::testing::WithParamInterface<ReadOnceCase> {};

// As much as ogr2ogr reads to convert the same layer, give or take a block: a count or a look at
// the layer's kinds before the export would read it all once more.
TEST_P(ReadOnce, ReadsTheSourceAsOftenAsOgr2ogr) {
    const ReadOnceCase& c = GetParam();
    Python(R"(
import json, sys
features = [{"type": "Feature", "properties": {"n": i},
             "geometry": {"type": "LineString", "coordinates": [[i, 0], [i, 1], [i + 0.5, 2]]}}
            for i in range(5000)]
json.dump({"type": "FeatureCollection", "features": features}, open(sys.argv[1], "w"))
)",
           {Path("lines.geojson")});
    // The source gets a folder of its own because BytesRead counts by folder: a MapInfo table is
    // spread over several files, which must count together, while the GeoJSON and the exports
    // beside the folder must not count.
    std::filesystem::create_directory(Path("data"));
    const std::string data = Path("data/") + c.file;
    const Outcome made = Shell("ogr2ogr -f " + Quote(c.driver) + " " + Quote(data) + " " +
                                   Quote(Path("lines.geojson")),
                               Path("made.err"));
    ASSERT_TRUE(EndedWith(made, {0})) << Describe(made);
    // AS_WKT makes ogr2ogr write the shapes too, so its reading is a fair measure for an export
    // that needs every vertex.
    const Outcome theirs =
        Shell("(" + Traced(Path("theirs.trace")) +
                  "ogr2ogr -f CSV -lco GEOMETRY=AS_WKT /vsistdout/ " + Quote(data) + " >/dev/null)",
              Path("theirs.err"));
    ASSERT_TRUE(EndedWith(theirs, {0})) << Describe(theirs);
    const long peer = BytesRead(Path("theirs.trace"), Path("data"));
    // Zero would mean that no line of the trace was recognised, and there would be nothing to
    // measure against.
    ASSERT_GT(peer, 0);
    for (const char* format : {"txt", "xlsx"}) {
        const std::string trace = Path(std::string("ours.") + format);
        std::vector<std::string> arguments = {
            data, "-o", Path(std::string("out.") + format), "--force", "--perimeter", "--vertices"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        // The second argument goes before the command, so the same strace settings watch our
        // program as watched ogr2ogr.
        const Outcome ours = Run(arguments, Traced(trace));
        ASSERT_TRUE(EndedWith(ours, {0})) << Describe(ours);
        const long bytes = BytesRead(trace, Path("data"));
        // A fifth more is allowed for block sizes and headers. If ogr2ogr reads 1,000,000 bytes,
        // the limit is 1,200,000, while a second full pass would come to about 2,000,000.
        EXPECT_LT(bytes, peer + peer / 5) << format << ": read " << bytes << ", ogr2ogr " << peer;
    }
}

// The function at the end turns a case's name into part of the test's name, so the names must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    GdalOptions, ReadOnce,
    ::testing::Values(
        // A drawing's entities declare no kind of shape: neither named with theirs nor left
        // unnamed are they read first to find it.
        ReadOnceCase{
            "DrawingNamedWithItsKind", "DXF", "lines.dxf", {"--layer", "entities LineString"}},
        ReadOnceCase{"DrawingUnnamed", "DXF", "lines.dxf", {}},
        // MapInfo counts fast only when not asked to force it.
        ReadOnceCase{"MapInfoTable", "MapInfo File", "lines.tab", {"--id", "n"}}),
    [](const auto& test) { return std::string(test.param.name); });

// An OGC API - Features service of 2,000 points started for this program; each test takes the
// requests it made.
class FeatureService : public ::testing::Environment {
public:
    // Runs once, before the first test. A failure is stored in reason instead of being asserted,
    // so that the tests which need the service are skipped and the others in the program still
    // count.
    void SetUp() override {
        // The points form a grid of 50 columns and 40 rows, 0.1 apart, from (0, 0) to (4.9, 3.9).
        // Feature i = 1234 is in column 34 and row 24, at (3.4, 2.4).
        const std::string points = folder.Write("grid.py", R"py(
import json, sys
features = [{"type": "Feature", "id": i + 1, "properties": {"n": i},
             "geometry": {"type": "Point", "coordinates": [i % 50 * 0.1, i // 50 * 0.1]}}
            for i in range(2000)]
json.dump({"type": "FeatureCollection", "features": features}, open(sys.argv[1], "w"))
)py");
        const testing::CommandResult made = testing::RunCommand(
            std::string(kPython) + " " + points + " " + folder.Path("grid.geojson"));
        if (made.status != 0) {
            reason = made.output;
            return;
        }
        started = server.Start(folder.Path("grid.geojson"), "grid", folder.Root(), reason);
    }

    // Declared before the server and so destroyed after it, which keeps the folder there for as
    // long as the server object lives.
    testing::ScratchFolder folder;
    testing::FeaturesServer server;
    bool started = false;
    std::string reason;
};

// Registered while globals are initialised, before the tests run. GoogleTest owns the object and
// deletes it, so this pointer must not be deleted; it is kept to give the tests access to the
// server.
FeatureService* const gService =
    static_cast<FeatureService*>(::testing::AddGlobalTestEnvironment(new FeatureService()));

class ServedFeatures : public EndToEnd {
public:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once and the test's body is not run, so nothing below
        // touches a server that did not start.
        if (!gService->started) {
            GTEST_SKIP() << "no feature service could be started: " << gService->reason;
        }
        EndToEnd::SetUp();
        gService->server.TakeRequests();
    }
    // The OAPIF: prefix makes GDAL open the address with its OGC API - Features driver.
    static std::string Service() { return "OAPIF:" + gService->server.Root(); }
    // Counts the logged lines that ask for features; requests for the landing page or the
    // collection's description have no "/items" in them and are left out.
    static int ItemRequests(const std::string& requests) {
        int count = 0;
        std::istringstream lines(requests);
        for (std::string line; std::getline(lines, line);) {
            count += line.find("/items") != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

TEST_F(ServedFeatures, PagesAsTheOpenOptionSaysAndGiveWhatTheFileGives) {
    const std::vector<std::string> options = {"--id", "n", "--vertices"};
    // The file that the server publishes is exported directly first, as the yardstick for what
    // comes over the network.
    const std::string local = Exported(gService->folder.Path("grid.geojson"), "local.txt", options);
    gService->server.TakeRequests();
    std::vector<std::string> paged = {"--oo", "PAGE_SIZE=1000"};
    paged.insert(paged.end(), options.begin(), options.end());
    const std::string served = Exported(Service(), "served.txt", paged);
    const std::string requests = gService->server.TakeRequests();
    EXPECT_EQ(ReadFile(served), ReadFile(local));
    // At 1000 a page, 2000 points need two requests, and the limit of 4 leaves room for two more.
    // Pages of 100 would take 20 and fail, as would an option that never reached the driver and
    // left it with small pages.
    EXPECT_LE(ItemRequests(requests), 4) << requests;
    EXPECT_NE(requests.find("limit=1000"), std::string::npos) << requests;
}

TEST_F(ServedFeatures, SendTheSpatialFiltersBoxToTheServer) {
    const std::string local = Exported(gService->folder.Path("grid.geojson"), "local.txt",
                                       {"--spat", "1", "1", "2", "2", "--id", "n"});
    // Clears the log, so that what is taken after the export belongs to that export.
    gService->server.TakeRequests();
    const std::string served =
        Exported(Service(), "served.txt",
                 {"--oo", "PAGE_SIZE=1000", "--spat", "1", "1", "2", "2", "--id", "n"});
    const std::string requests = gService->server.TakeRequests();
    EXPECT_EQ(ReadFile(served), ReadFile(local));
    // Equal files would also result from fetching the whole grid and filtering it here; the bbox
    // in a request shows that the server was given the box.
    EXPECT_NE(requests.find("bbox=1,1,2,2"), std::string::npos) << requests;
    const std::string text = ReadFile(served);
    // Points on the box's edge count: from 1 to 2 in steps of 0.1 there are 11 positions in each
    // direction, so 121 rows and the header make 122 lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 11 * 11);
}

} // namespace
} // namespace tarnwick::reliability
