// The command-line host run for real on files made in the test; independent readers judge
// what it wrote.

#include "tests/support/TabDelimited.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The result of one shell command, as filled in by Shell: the exit code, or -1 when the shell did
// not exit normally, and the two output streams kept apart so that tests can compare each one
// exactly.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Reads the bytes unchanged: binary mode and stream-buffer iterators skip no white space and
// translate no line ends, so the tests can assert "\r\n". A file that cannot be opened gives an
// empty string, not an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Makes one shell word of any text by wrapping it in single quotes. A single quote inside closes
// the word, adds an escaped quote and opens the word again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The test's name as one folder's name: a case of a table is named "Test/Case".
std::string FolderName() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A slash left in the name would make a nested folder instead of one beside the others:
    // "EndWithAClearMessageAndStatus/Device" becomes "EndWithAClearMessageAndStatus_Device".
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// Fixture that gives each test an empty folder of its own and the means to run commands. Run
// quotes its arguments and passes the line to Shell; Dataset builds input files through Shell as
// well. Paths come from Path and are under dir, so removing dir at the end clears everything made
// there.
class Tarnwick2xl : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test name together keep tests that run at the same time in
        // separate processes out of each other's files.
        dir = fs::temp_directory_path() /
              ("cli_test_" + std::to_string(getpid()) + "_" + FolderName());
        // Process numbers are reused, so a folder left by a run that was killed could have the
        // same name. It is emptied first, because a leftover output file would make the host ask
        // for --force.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // Runs the host with each argument quoted on its own, so spaces, quotes and SQL such as
    // "area_ha > 1.6" reach it as one argument. Use Shell directly when the command needs a pipe,
    // a redirection or a change of folder.
    Outcome Run(const std::vector<std::string>& arguments) {
        std::string command = std::string(TARNWICK2XL_EXECUTABLE);
        for (const auto& a : arguments) {
            command += ' ';
            command += Quote(a);
        }
        return Shell(command);
    }
    // Runs a command line through popen, which gives only standard output; standard error goes to
    // a file in dir and is read back afterwards. The redirections are appended at the end, so in
    // "cd x && tool" they apply to the tool alone. Every call overwrites stderr.txt, so its text
    // is copied into the Outcome before returning.
    Outcome Shell(const std::string& command) {
        const std::string errFile = Path("stderr.txt");
        std::string out;
        // Input comes from /dev/null so that a command which asks a question meets end of file
        // instead of hanging the test. The error file's path is absolute, so it stays right after
        // a cd inside the command.
        FILE* pipe = popen((command + " 2>" + Quote(errFile) + " </dev/null").c_str(), "r");
        char buffer[4096];
        // The pipe is drained until fread returns 0, before pclose waits for the command; waiting
        // first could block for ever on a command stopped by a full pipe.
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
            out.append(buffer, n);
        }
        const int status = pclose(pipe);
        // pclose gives a wait status, not an exit code, so it has to be unpacked before it can be
        // compared with 1 or 2.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ReadFile(errFile)};
    }
    // A dataset made by ogr2ogr from GeoJSON text.
    std::string Dataset(const std::string& name, const std::string& geojson,
                        const std::string& layerName, const std::string& extra = "") {
        // The GeoJSON is named after the layer, not after the target, and stays in dir. One test
        // reads parcels.geojson again to add a second layer, and two calls with the same layer
        // name write the same source file.
        const std::string source = Path(layerName + ".geojson");
        // The temporary stream is closed at the end of this statement, so the text is fully on
        // disk before ogr2ogr reads it.
        std::ofstream(source) << geojson;
        const std::string target = Path(name);
        // The extra options go in unquoted on purpose: "-t_srs EPSG:2263" must split into two
        // words.
        const auto made = Shell("ogr2ogr " + extra + " " + Quote(target) + " " + Quote(source) +
                                " -nln " + Quote(layerName));
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. The
        // path is returned even after a failure, and the test goes on to fail with its own message
        // too.
        EXPECT_EQ(made.status, 0) << made.err;
        return target;
    }
    fs::path dir;
};

// Three features chosen for their edges: a polygon with a hole (5 + 4 vertices), a multipolygon of
// two parts (4 + 5 vertices) and a feature with no geometry. With one row for the empty feature
// that makes the 19 vertex rows expected further down. The codes have leading zeros, to show that
// they stay text; one name is Cyrillic, and one area_ha is null.
const char* kParcels = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"code":"007","name":"Озеро","area_ha":1.5},
 "geometry":{"type":"Polygon","coordinates":[[[10,50],[10.02,50],[10.02,50.01],[10,50.01],[10,50]],
   [[10.005,50.002],[10.005,50.004],[10.008,50.004],[10.005,50.002]]]}},
{"type":"Feature","properties":{"code":"008","name":"Two parts","area_ha":null},
 "geometry":{"type":"MultiPolygon","coordinates":[[[[11,51],[11.01,51],[11.01,51.01],[11,51]]],
   [[[11.1,51.1],[11.12,51.1],[11.12,51.12],[11.1,51.12],[11.1,51.1]]]]}},
{"type":"Feature","properties":{"code":"009","name":"Nothing","area_ha":2},"geometry":null}]})";

std::vector<std::vector<std::string>> Lines(const std::string& text) {
    return tarnwick::testing::TabDelimitedLines(text);
}

// Checks the measures against figures computed by GDAL and GEOS from the same dataset. The Python
// script prints one line of four numbers per feature that has a geometry, in the column order of
// the host's output, so the two can be read side by side.
TEST_F(Tarnwick2xl, MeasuresAgreeWithGdalAndGeosAfterProjection) {
    const std::string data = Dataset("parcels.gpkg", kParcels, "parcels");
    const std::string out = Path("parcels.txt");
    const auto run = Run({data, "-o", out, "--srs", "EPSG:3857", "--id", "code", "--area",
                          "--perimeter", "--centroid", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto lines = Lines(ReadFile(out));
    // One header line and three features; the ASSERT also guards the indexing of lines[1] to
    // lines[3] below.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              (std::vector<std::string>{"ID", "Area", "Perimeter", "Centroid_X", "Centroid_Y"}));
    // The same figures through GDAL's own transformation and GEOS's measures.
    const auto reference = Shell(
        "/usr/bin/python3 -c \"\nfrom osgeo import ogr, osr\nosr.UseExceptions()\n"
        "t = osr.SpatialReference(); t.ImportFromEPSG(3857)\n"
        "t.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)\n"
        "ds = ogr.Open('" +
        data +
        "')\n"
        "for f in ds.GetLayer(0):\n"
        "    g = f.GetGeometryRef()\n"
        "    if g is None: continue\n"
        "    g = g.Clone(); g.TransformTo(t); c = g.Centroid()\n"
        "    print('%.17g %.17g %.17g %.17g' % (g.GetArea(), g.Boundary().Length(), c.GetX(), "
        "c.GetY()))\n\"");
    ASSERT_EQ(reference.status, 0) << reference.err;
    std::istringstream figures(reference.out);
    // Only the first two features: the script skips the one without geometry, so figures holds
    // exactly 2 x 4 numbers, and the third feature is checked by itself below.
    for (size_t row : {1u, 2u}) {
        for (size_t column = 1; column <= 4; ++column) {
            double expected = 0;
            figures >> expected;
            const double actual = std::stod(lines[row][column]);
            // The tolerance is relative: a centroid X near 1.11 million metres may differ by about
            // a millimetre. If the script printed too few numbers, expected is 0, the tolerance is
            // 0 too, and the comparison fails for any real figure.
            EXPECT_NEAR(actual, expected, std::abs(expected) * 1e-9)
                << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(lines[3], (std::vector<std::string>{"009", "0", "0", "", ""}))
        << "a feature without geometry has an empty shape";
}

// Covers a filter that matches, one that matches nothing and a layer with nothing selected. An
// empty result is a success with a warning and a valid output file, and the warning appears in
// spite of -q.
TEST_F(Tarnwick2xl, SelectionByAttributeFilterAndAnEmptySelection) {
    const std::string data = Dataset("parcels.gpkg", kParcels, "parcels");
    // Of the area_ha values 1.5, null and 2, only 2 passes "> 1.6"; a comparison with null is not
    // true in SQL. So the only line left is 009, the feature without geometry, which shows that
    // the filter keeps such features.
    auto run = Run({data, "-o", Path("sel.txt"), "--id", "code", "--field", "name", "--where",
                    "area_ha > 1.6", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(Path("sel.txt")), "ID\tname\r\n009\tNothing\r\n");

    run = Run({data, "-o", Path("none.txt"), "--where", "area_ha > 100", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(Path("none.txt")), "ID\r\n");
    EXPECT_EQ(run.err, "tarnwick2xl: warning: no feature of 'parcels' matches --where "
                       "'area_ha > 100': the output holds no feature\n");

    run = Run({data, "-o", Path("unselected.xml"), "--selected", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "tarnwick2xl: warning: 'parcels' has no selected feature: the output holds no "
              "feature\n");
    // An XML file with no feature in it must still be well formed.
    EXPECT_EQ(Shell("xmllint --noout " + Path("unselected.xml")).status, 0);
}

// A layer stored in another reference than the map's is listed with it: its shapes are projected.
// The same reference written another way (a shapefile's WKT) is the map's.
// Warnings are lines of standard error, for scripts as for people: whether it is a terminal or
// not, -q or not.
TEST_F(Tarnwick2xl, WarningsReachStandardErrorWhateverItIs) {
    const std::string parcels = Dataset("parcels.gpkg", kParcels, "parcels");
    const std::string feet = Dataset("ny.gpkg", kParcels, "boroughs", "-t_srs EPSG:2263");
    const std::string degrees =
        "tarnwick2xl: warning: the reference is geographic, so areas are in square degrees: "
        "choose a projected one with --srs, or --geodesic, for square metres\n";
    // The second pass only repeats --force, which makes it the run without -q. The other --force
    // is needed because both passes write the same a.txt.
    for (const char* quiet : {"-q", "--force"}) {
        const auto run = Run({parcels, "-o", Path("a.txt"), "--area", quiet, "--force"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, degrees) << quiet;
    }
    EXPECT_EQ(Run({parcels, "-o", Path("a.txt"), "--perimeter", "--force"}).err,
              "tarnwick2xl: warning: the reference is geographic, so lengths are in degrees: "
              "choose a projected one with --srs, or --geodesic, for metres\n");
    // Geodesic areas are in square metres even on a geographic reference, and centroids are plain
    // coordinates, so neither of these two runs has a unit to warn about.
    EXPECT_EQ(Run({parcels, "-o", Path("a.txt"), "--area", "--geodesic", "--force"}).err, "");
    EXPECT_EQ(Run({parcels, "-o", Path("a.txt"), "--centroid", "--force"}).err, "");

    // The map took the first layer's reference: the second layer, in feet, was projected
    // into degrees without being asked.
    const auto projected = Run({parcels, feet, "--all-layers", "-o", Path("b.xlsx"), "-q"});
    ASSERT_EQ(projected.status, 0) << projected.err;
    EXPECT_EQ(projected.err, "tarnwick2xl: warning: layer 'boroughs' is stored in 'NAD83 / New "
                             "York Long Island (ftUS)' and was projected into the map's "
                             "reference 'WGS 84', that of its first layer; choose it with --srs\n");
    const auto asked =
        Run({parcels, feet, "--layer", "boroughs", "-o", Path("c.txt"), "--srs", "EPSG:3857"});
    EXPECT_EQ(asked.err, "") << "the projection was asked for";
}

// Lists three layers made from the same features: one in the map's reference, one in feet, and a
// shapefile that holds the map's reference in its own WKT. Only the one in feet may have a
// reference after its count.
TEST_F(Tarnwick2xl, ListShowsEachLayersReferenceWhereItDiffersFromTheMaps) {
    const std::string parcels = Dataset("parcels.gpkg", kParcels, "parcels");
    const std::string feet = Dataset("ny.gpkg", kParcels, "boroughs", "-t_srs EPSG:2263");
    const std::string shapefile = Dataset("again.shp", kParcels, "again");
    const auto listed = Run({parcels, feet, shapefile, "--list"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    std::string layers;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        // Lines indented by four spaces are left out, so the comparison covers only the reference
        // line and one line per layer.
        if (line.rfind("    ", 0) != 0) {
            layers += line + "\n";
        }
    }
    EXPECT_EQ(layers,
              "Spatial reference: WGS 84\n"
              "parcels  Polygon  3 features\n"
              "boroughs  Polygon  3 features  reference NAD83 / New York Long Island (ftUS)\n"
              "again  Polygon  3 features\n");

    // With --srs naming the second layer's reference the roles swap: now parcels shows its own.
    // The line end inside the second search text proves that nothing follows the count of
    // boroughs.
    const auto projected = Run({parcels, feet, "--srs", "EPSG:2263", "--list"});
    EXPECT_NE(projected.out.find("parcels  Polygon  3 features  reference WGS 84\n"),
              std::string::npos)
        << projected.out;
    EXPECT_NE(projected.out.find("boroughs  Polygon  3 features\n"), std::string::npos)
        << projected.out;
}

// Mixes a GeoPackage of two layers with a shapefile of one. The listing must show the two layers
// under a group named after their file, and a layer picked by name from the second dataset must
// export.
TEST_F(Tarnwick2xl, GroupOfLayersShapefileAndGeoJsonInOneMap) {
    const std::string gpkg = Dataset("multi.gpkg", kParcels, "parcels");
    // Adds a second layer to the existing file with -update, from the GeoJSON that Dataset left in
    // the folder.
    const auto second = Shell("ogr2ogr -update " + Quote(gpkg) + " " +
                              Quote(Path("parcels.geojson")) + " -nln lakes");
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string shp = Dataset("wells.shp",
                                    R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"depth":12,"big":5000000000},"geometry":{"type":"Point","coordinates":[5,45]}}]})",
                                    "wells");
    auto listed = Run({gpkg, shp, "--list"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("lakes  (group multi)  Polygon  3 features"), std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("wells  Point  1 feature"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("FID (object ID, type 6)"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("name (String, type 4)"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("area_ha (Real, type 3)"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("depth (Integer, type 1)"), std::string::npos) << listed.out;
    // 5000000000 does not fit in 32 bits, so GDAL reads the field as Integer64. It is still listed
    // with the same type number as a plain Integer, and must come out below with all its digits.
    EXPECT_NE(listed.out.find("big (Integer64, type 1)"), std::string::npos) << listed.out;

    const auto run = Run({gpkg, shp, "--layer", "wells", "-o", Path("wells.xml"), "--vertices",
                          "--all-fields", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole file is compared, byte for byte. The id and the fields come after the closing
    // bracket of <point>, so to an XML parser they are text and not attributes, and xmllint
    // accepts the file. Z and M are empty because the point has neither.
    EXPECT_EQ(ReadFile(Path("wells.xml")),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<points>\r\n"
              "<point> id=\"0\" FID=\"0\" depth=\"12\" big=\"5000000000\" Lng=\"5\" Lat=\"45\" "
              "PointZ=\"\" "
              "PointM=\"\" </point>\r\n</points>\r\n");
    EXPECT_EQ(Shell("xmllint --noout " + Path("wells.xml")).status, 0);
}

TEST_F(Tarnwick2xl, WorkbookOpensInAnIndependentReader) {
    const std::string data = Dataset("parcels.gpkg", kParcels, "parcels");
    const auto run = Run({data, "-o", Path("p.xls"), "--id", "code", "--all-fields", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto read =
        Shell("/usr/bin/python3 -c \"import xlrd; s = xlrd.open_workbook('" + Path("p.xls") +
              "').sheet_by_index(0); print(s.nrows, s.row_values(1))\"");
    // Four rows are the header and three features. Row 1 holds the ID, then FID, code, name and
    // area_ha: the code keeps its zeros as text, while the numbers come back as floats, as xlrd
    // reads them.
    EXPECT_EQ(read.out, "4 ['007', 1.0, '007', 'Озеро', 1.5]\n") << read.err;
}

// Splits on any white space, which turns the spaced-out columns of a PDF's text into a list to
// search. A value that itself holds a space would never be found whole, so the workbook test uses
// codes, headings and numbers without one.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

// Columns are wide enough for their numbers as a spreadsheet shows them. LibreOffice judges: its
// text of each cell "as shown" is the number in a column wide enough; its PDF of the sheet shows
// what the fitted column holds, which must be the same, with no ### and no exponent standing in
// for digits that did not fit.
TEST_F(Tarnwick2xl, WorkbookColumnsShowEveryNumberInFull) {
    // The shapes give numbers of very different widths: an area of about 10^12 square metres, a
    // tiny triangle, and one with negative centroid coordinates, where the minus sign takes room
    // too.
    const std::string data = Dataset("big.gpkg", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"code":"A1"},"geometry":{"type":"Polygon","coordinates":[[[0,0],[10,0],[10,8.3],[0,8.3],[0,0]]]}},
{"type":"Feature","properties":{"code":"B2"},"geometry":{"type":"Polygon","coordinates":[[[20,20],[20.001,20],[20.001,20.001],[20,20]]]}},
{"type":"Feature","properties":{"code":"C3"},"geometry":{"type":"Polygon","coordinates":[[[-120,-40],[-100,-40],[-100,-30],[-120,-30],[-120,-40]]]}}]})",
                                     "big");
    std::string books;
    for (const char* extension : {"xls", "xlsx"}) {
        // Each book has its extension as its base name, "xls.xls" and "xlsx.xlsx". LibreOffice
        // replaces the extension when it converts, so with one shared base name the second CSV and
        // PDF would overwrite the first.
        const std::string book = Path(std::string(extension) + "." + extension);
        const auto run = Run({data, "-o", book, "--srs", "EPSG:6933", "--id", "code", "--area",
                              "--perimeter", "--centroid", "-q"});
        ASSERT_EQ(run.status, 0) << run.err;
        books += ' ';
        books += Quote(book);
    }
    // A home and a profile inside the test's folder keep LibreOffice away from the user's own
    // settings and from an instance that is already open.
    const std::string soffice = "HOME=" + Quote(dir.string()) +
                                " soffice -env:UserInstallation=file://" + dir.string() +
                                "/profile --headless";
    // Both books are converted twice, to CSV and to PDF. The CSV filter separates fields by
    // character 9, the tab, so that Lines can read the result.
    for (const std::string filter :
         {"csv:Text - txt - csv (StarCalc):9,34,76,1,,0,false,true,true", "pdf"}) {
        const auto converted = Shell(soffice + " --convert-to " + Quote(filter) + " --outdir " +
                                     Quote(Path("shown")) + books);
        ASSERT_EQ(converted.status, 0) << converted.out << converted.err;
    }
    for (const char* extension : {"xls", "xlsx"}) {
        SCOPED_TRACE(extension);
        const std::string shown = Path("shown/") + extension;
        const auto cells = Lines(ReadFile(shown + ".csv"));
        ASSERT_EQ(cells.size(), 4u);
        const auto printed = Shell("pdftotext -layout " + Quote(shown + ".pdf") + " -");
        ASSERT_EQ(printed.status, 0) << printed.err;
        const auto words = Words(printed.out);
        EXPECT_EQ(printed.out.find("#"), std::string::npos) << printed.out;
        // Every cell, headings included, has to be one whole word of the PDF's text. A number cut
        // short or rounded to fit its column would be a different word and fail here.
        for (const auto& row : cells) {
            for (const auto& cell : row) {
                EXPECT_NE(std::find(words.begin(), words.end(), cell), words.end())
                    << "'" << cell << "' is not shown whole:\n"
                    << printed.out;
            }
        }
        EXPECT_EQ(cells[1][1].find('E'), std::string::npos) << "an area of 10^12 in full";
    }
}

// An existing file is left untouched with status 1 unless --force is given. The first run checks
// the old content as well as the message, since a host that emptied the file before refusing would
// print the same text.
TEST_F(Tarnwick2xl, ExistingOutputNeedsForce) {
    const std::string data = Dataset("parcels.gpkg", kParcels, "parcels");
    std::ofstream(Path("out.txt")) << "precious";
    auto run = Run({data, "-o", Path("out.txt"), "-q"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "tarnwick2xl: '" + Path("out.txt") + "' exists; add --force to overwrite it\n");
    EXPECT_EQ(ReadFile(Path("out.txt")), "precious");
    run = Run({data, "-o", Path("out.txt"), "--force", "-q"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "an overwrite agreed on the command line is not asked again";
    EXPECT_EQ(ReadFile(Path("out.txt")).substr(0, 4), "ID\r\n");
}

// One row of the table of failing command lines. The name becomes part of the test's name, so it
// must be unique and made of letters and digits; message is a part of standard error, not the
// whole of it.
struct FailureCase {
    const char* name;
    std::vector<std::string> arguments; // "DATA" stands for the dataset, "DIR/" for the folder
    int status;
    const char* message;
};

class Failures : public Tarnwick2xl, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, EndWithAClearMessageAndStatus) {
    const std::string data = Dataset("parcels.gpkg", kParcels, "parcels");
    std::vector<std::string> arguments;
    // Placeholders are needed because the table is built before any test folder exists. "DATA" is
    // replaced only as a whole argument and "DIR/" only at the start of one, so
    // "--ouptut=DIR/x.txt" goes through unchanged.
    for (std::string a : GetParam().arguments) {
        if (a == "DATA") {
            a = data;
        } else if (a.rfind("DIR/", 0) == 0) {
            a = Path(a.substr(4));
        }
        arguments.push_back(a);
    }
    const auto run = Run(arguments);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    // Status 2 is a command line refused before the export starts, so no output may exist; status
    // 1 is an export that was refused or failed later, and is not checked for this.
    if (run.status == 2) {
        EXPECT_FALSE(fs::exists(Path("x.txt"))) << "refused before anything is written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Failures,
    ::testing::Values(
        FailureCase{"UnknownLayer",
                    {"DATA", "--layer", "roads", "-o", "DIR/x.txt"},
                    2,
                    "no layer named 'roads'; the exportable layers are 'parcels'"},
        FailureCase{"UnknownField",
                    {"DATA", "--field", "nope", "-o", "DIR/x.txt"},
                    2,
                    "--field 'nope' names no field of 'parcels'"},
        FailureCase{"MissingDataset", {"DIR/none.gpkg", "-o", "DIR/x.txt"}, 2, "none.gpkg"},
        FailureCase{"MissingFolder", {"DATA", "-o", "DIR/missing/x.txt", "-q"}, 1, "Error Number"},
        FailureCase{"Device",
                    {"DATA", "-o", "/dev/full", "--format", "txt", "-q"},
                    1,
                    "it is a device, not an ordinary file"},
        FailureCase{"OutputOverInput",
                    {"DATA", "-o", "DATA", "--force"},
                    2,
                    "refusing to write over the input dataset"},
        FailureCase{"NoOutput", {"DATA"}, 2, "no output given"},
        // A mistake on the command line is told in one line, with the way to the whole usage.
        FailureCase{"MistypedOption",
                    {"DATA", "--ouptut=DIR/x.txt"},
                    2,
                    "tarnwick2xl: unknown option '--ouptut'; did you mean '--output'?\n"
                    "Try 'tarnwick2xl --help' for more information.\n"},
        FailureCase{"ValueGivenToAFlag",
                    {"DATA", "-o", "DIR/x.txt", "--area=yes"},
                    2,
                    "tarnwick2xl: --area takes no value\n"},
        FailureCase{"FormatOutsideTheList",
                    {"DATA", "-o", "DIR/x.txt", "--format", "csv"},
                    2,
                    "tarnwick2xl: --format takes xls, xlsx, xml or txt (or excel), not 'csv'\n"},
        // A bad filter is refused before anything is written, with GDAL's reason.
        FailureCase{"WhereOnAnUnknownColumn",
                    {"DATA", "-o", "DIR/x.txt", "--where", "nope = 1"},
                    2,
                    "no such column: nope"},
        FailureCase{"WhereWithASyntaxError",
                    {"DATA", "-o", "DIR/x.txt", "--where", "area_ha >"},
                    2,
                    "tarnwick2xl: --where 'area_ha >' is refused: "},
        // A reference is taken only as given, and only a horizontal one.
        FailureCase{"SrsPartOfAName",
                    {"DATA", "-o", "DIR/x.txt", "--srs", "foo"},
                    2,
                    "tarnwick2xl: The map's spatial reference 'foo' names no reference PROJ "
                    "knows"},
        FailureCase{"SrsNameOfSeveralReferences",
                    {"DATA", "-o", "DIR/x.txt", "--srs", "AT_MGI / Austria GK"},
                    2,
                    "'AT_MGI / Austria GK' is ambiguous: 3 references have that name"},
        FailureCase{"SrsVertical",
                    {"DATA", "-o", "DIR/x.txt", "--srs", "EPSG:5714"},
                    2,
                    "is 'MSL height' (EPSG:5714), a vertical reference"},
        FailureCase{"SrsGeocentric",
                    {"DATA", "-o", "DIR/x.txt", "--srs", "EPSG:4978"},
                    2,
                    "a geocentric reference"}),
    [](const auto& param) { return std::string(param.param.name); });

// Values after '=', datasets after "--" (even one whose name begins with a dash), and a workbook
// in the file format --format names whatever the output's name.
TEST_F(Tarnwick2xl, OptionsFollowTheGnuConventions) {
    // Called for the file alone: the path it returns is absolute and so does not begin with a
    // dash. The runs below first change to the folder, so that the bare name "-parcels.gpkg" would
    // be taken for an option without the "--" before it.
    Dataset("-parcels.gpkg", kParcels, "parcels");
    const std::string tool = std::string(TARNWICK2XL_EXECUTABLE);
    const auto run = Shell("cd " + Quote(dir.string()) + " && " + tool +
                           " --output=parcels.sheet --format=xlsx --id=code --area -q -- "
                           "-parcels.gpkg");
    ASSERT_EQ(run.status, 0) << run.err;
    // openpyxl goes by the content when given an open file, not by the name.
    const auto read =
        Shell("/usr/bin/python3 -c \"import openpyxl; s = openpyxl.load_workbook(open('" +
              Path("parcels.sheet") + "', 'rb')).active; print([c.value for c in s['A']])\"");
    EXPECT_EQ(read.out, "['ID', '007', '008', '009']\n") << read.err;

    // Two short options share one dash here: -q, and -o with "-" as its value, which means
    // standard output. The shell sends that to the file "piped", so the workbook's bytes can be
    // opened and checked.
    const auto toStandardOutput = Shell("cd " + Quote(dir.string()) + " && " + tool +
                                        " -qo - --format xls --id code -- -parcels.gpkg >piped");
    ASSERT_EQ(toStandardOutput.status, 0) << toStandardOutput.err;
    const auto readPiped = Shell("/usr/bin/python3 -c \"import xlrd; print(xlrd.open_workbook('" +
                                 Path("piped") + "').sheet_by_index(0).col_values(0))\"");
    EXPECT_EQ(readPiped.out, "['ID', '007', '008', '009']\n") << readPiped.err;
}

// The reason comes first on a line of its own, for a reader who sees only that, and the full
// report follows with the same reason as its description.
TEST_F(Tarnwick2xl, AFailedExportLeadsWithItsReasonOnOneLineThenTheReport) {
    const std::string data = Dataset("parcels.gpkg", kParcels, "parcels");
    const std::string out = Path("missing/x.txt");
    const auto run = Run({data, "-o", out, "-q"});
    EXPECT_EQ(run.status, 1);
    const std::string lead = "tarnwick2xl: export failed: Path not found: cannot create '" + out;
    EXPECT_EQ(run.err.substr(0, lead.size()), lead) << run.err;
    // The + 1 keeps the line end in firstLine. The rest of the text then starts exactly at the
    // report, and the description rebuilt from firstLine brings its own line end, followed by the
    // one added at the end.
    const std::string firstLine = run.err.substr(0, run.err.find('\n') + 1);
    EXPECT_EQ(run.err.substr(firstLine.size()),
              "Record Call Stack Sequence - Bottom line is error line.\n\n\tExportTXT  \n\n"
              "Error Number \n\t76\nDescription\n\t" +
                  firstLine.substr(std::string("tarnwick2xl: export failed: ").size()) + "\n")
        << "the report as it is, after the one line";
}

// On a terminal, a good run ends with one line saying what went where, in which units.
TEST_F(Tarnwick2xl, SummaryLineOnATerminalOnly) {
    const std::string data = Dataset("parcels.gpkg", kParcels, "parcels");
    const std::string xlsx = Path("p.xlsx");
    const std::string txt = Path("p.txt");
    // Runs the host with a terminal as its standard error. The arguments are quoted for the inner
    // shell, then the whole command again for the outer one. With -e, script returns the command's
    // own exit status, so run.status is still the host's. The text arrives in run.out, and the
    // terminal turns each "\n" into "\r\n".
    auto onTerminal = [&](const std::vector<std::string>& arguments,
                          const std::string& term = "xterm") {
        std::string command = "TERM=" + term + " " + std::string(TARNWICK2XL_EXECUTABLE);
        for (const auto& a : arguments) {
            command += ' ';
            command += Quote(a);
        }
        // script gives the command a pseudo-terminal and copies what it shows to its output.
        return Shell("script -qec " + Quote(command + " 2>&1 >/dev/null") + " /dev/null");
    };
    auto run = onTerminal({data, "-o", xlsx, "--srs", "EPSG:3857", "--area", "--vertices"});
    ASSERT_EQ(run.status, 0) << run.out;
    // The carriage return and the escape sequence that clears to the end of the line wipe the
    // progress bar, so the summary takes its place.
    EXPECT_NE(run.out.find("\r\x1b[K3 features, 19 vertex rows to " + xlsx +
                           "; map reference EPSG:3857 (metre): Area in square metres\r\n"),
              std::string::npos)
        << run.out;

    // Text lines counted as several features' lines are written at once.
    for (const char* threads : {"1", "3"}) {
        run = onTerminal(
            {data, "-o", txt, "--srs", "EPSG:3857", "--vertices", "--force", "--threads", threads});
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("\r\x1b[K3 features, 19 vertex rows to " + txt + ";"),
                  std::string::npos)
            << threads << " threads: " << run.out;
    }

    run = onTerminal({data, "-o", txt, "--area", "--force"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("tarnwick2xl: warning: the reference is geographic, so areas are in "
                           "square degrees: choose a projected one with --srs, or --geodesic, for "
                           "square metres\r\n"),
              std::string::npos)
        << run.out;
    // Without --vertices the summary names no vertex rows, and without --srs it gives the
    // dataset's own reference and its unit.
    EXPECT_NE(run.out.find("3 features to " + txt +
                           "; map reference EPSG:4326 (degree): Area in square degrees\r\n"),
              std::string::npos)
        << run.out;

    run = onTerminal({data, "-o", txt, "--area", "--geodesic", "--force"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("3 features to " + txt +
                           "; map reference EPSG:4326 (degree): Area in square metres on the "
                           "ellipsoid\r\n"),
              std::string::npos)
        << run.out;

    run = onTerminal({data, "-o", txt, "--force", "-q"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "") << "-q: nothing";

    // A terminal that takes no escape sequences has the bar blanked out with spaces.
    const std::string fullBar = "[" + std::string(30, '#') + "] 3 / 3 100%";
    for (const char* term : {"dumb", ""}) {
        run = onTerminal({data, "-o", txt, "--force", "--srs", "EPSG:3857"}, term);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "TERM=" << term << ": " << run.out;
        EXPECT_NE(run.out.find("\r" + fullBar + "\r" + std::string(fullBar.size(), ' ') +
                               "\r3 features to " + txt),
                  std::string::npos)
            << "TERM=" << term << ": " << run.out;
    }

    run = Run({data, "-o", txt, "--force"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "not a terminal: nothing";
}

// A program that runs the host reads its progress and figures from standard error, -q or not.
TEST_F(Tarnwick2xl, NumericProgressGivesLinesAndTheFiguresOfAGoodRun) {
    const std::string data = Dataset("parcels.gpkg", kParcels, "parcels");
    struct Case {
        const char* output;
        bool vertices;
        const char* figures;
    };
    for (const Case& c : {Case{"p.txt", true, "done 3 19\n"}, Case{"p.xlsx", true, "done 3 19\n"},
                          Case{"p.txt", false, "done 3 3\n"}, Case{"p.xml", false, "done 3 6\n"},
                          Case{"p.xml", true, "done 3 24\n"}}) {
        std::vector<std::string> arguments{data,      "-o", Path(c.output),
                                           "--force", "-q", "--numeric-progress"};
        if (c.vertices) {
            arguments.push_back("--vertices");
        }
        const auto run = Run(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        // The 11 characters are "progress 1 ", so the first line already reports a feature, with
        // nothing before it.
        EXPECT_EQ(run.err.substr(0, 11), "progress 1 ") << c.output << ": " << run.err;
        EXPECT_NE(run.err.find("progress 3 3\n" + std::string(c.figures)), std::string::npos)
            << c.output << (c.vertices ? " with vertices: " : ": ") << run.err;
        // The figures must also be the very last text, so a program can take the last line as the
        // result.
        EXPECT_EQ(run.err.substr(run.err.size() - std::string(c.figures).size()), c.figures);
    }
    // p.txt is there from the cases above and --force is missing, so this run is refused; a "done"
    // line would tell the calling program that its file was written.
    const auto refused = Run({data, "-o", Path("p.txt"), "--numeric-progress"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.find("done"), std::string::npos) << "no figures without a file";
}

TEST_F(Tarnwick2xl, TruncatedShapefileFailsCleanly) {
    const std::string shp = Dataset("roads.shp",
                                    R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"n":1},"geometry":{"type":"LineString","coordinates":[[0,0],[1,1],[2,0]]}},
{"type":"Feature","properties":{"n":2},"geometry":{"type":"LineString","coordinates":[[3,3],[4,4]]}}]})",
                                    "roads");
    // The last 20 bytes are the final point of the second line, two doubles of 8 bytes each, and 4
    // bytes of the point before it. The header and the first feature stay whole, so the damage
    // shows only when the second shape is read.
    fs::resize_file(shp, fs::file_size(shp) - 20);
    const auto run = Run({shp, "-o", Path("roads.txt"), "--vertices", "-q"});
    // Either status will do, whether the file is refused on opening or the export fails part way;
    // what counts is an ordinary exit, as a crash would give another number, and a message that
    // names the file.
    EXPECT_TRUE(run.status == 1 || run.status == 2) << run.status << run.err;
    EXPECT_NE(run.err.find("roads"), std::string::npos) << run.err;
}

TEST_F(Tarnwick2xl, HelpAndVersion) {
    EXPECT_EQ(Run({"--version"}).out, "tarnwick2xl 1.00\n");
    const auto help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--where SQL"), std::string::npos);
}

} // namespace
