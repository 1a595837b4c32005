// The map's reference as users give it with --srs: every form GDAL's tools take gives the figures
// GDAL gives, and a PROJ that cannot open its database says so.

#include "EndToEnd.h"
#include "tests/support/TabDelimited.h"

#include <cmath>
#include <filesystem>
#include <sstream>

namespace tarnwick::reliability {
namespace {

// Neither point carries a reference of its own, so GeoJSON's rule holds: WGS 84, longitude first.
// The two lie far apart on purpose of coverage: A falls inside UTM zone 32 (6 to 12 degrees east)
// and B, at 3.2 degrees west, outside it, which brings the warnings the test below allows for.
const char* const kPoints = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"code":"A"},"geometry":{"type":"Point","coordinates":[10.5,50.25]}},
{"type":"Feature","properties":{"code":"B"},"geometry":{"type":"Point","coordinates":[-3.2,55.9]}}]})";

// srs and gdalSrs must mean the same reference, since the test takes ogr2ogr's figures for gdalSrs
// as the expected ones for srs.
struct FormCase {
    const char* name;
    const char* srs;     // as given to --srs; "FILE" stands for a file holding fileText
    const char* gdalSrs; // the same reference as given to ogr2ogr -t_srs
    const char* fileText;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FormCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class SrsForms : public EndToEnd, public ::testing::WithParamInterface<FormCase> {};

// Exports one dataset twice, with the tool under test and with ogr2ogr, and compares the projected
// coordinates row by row. Both start from the same GeoPackage, so a difference can only come from
// how the reference was read or applied.
TEST_P(SrsForms, GiveTheFiguresOfGdalsOwnTransformation) {
    const std::string data = FromGeoJson("pts.gpkg", kPoints, "pts");
    std::string srs = GetParam().srs;
    // The reference is then given as a path, which exists only once the test's folder does, so the
    // table of cases cannot hold it.
    if (srs == "FILE") {
        srs = Path("reference.prj");
        WriteFile(srs, GetParam().fileText);
    }
    const Outcome run =
        Run({data, "-o", Path("pts.txt"), "--srs", srs, "--id", "code", "--vertices", "-q"});
    // An assertion, not an expectation: without a finished export there is no output to compare.
    ASSERT_TRUE(EndedWith(run, {0}));
    std::istringstream err(run.err);
    // rfind with position 0 matches at the start of the line alone, so this reads as "starts
    // with". Any other line on standard error, even an empty one, fails the test.
    for (std::string said; std::getline(err, said);) {
        // Points outside the reference's area of use are told, and projected all the same.
        EXPECT_EQ(said.rfind("tarnwick2xl: warning: ", 0), 0u) << said;
    }
    const auto ours = tarnwick::testing::TabDelimitedLines(ReadFile(Path("pts.txt")));
    // One header and two points. The rows are indexed below, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(ours.size(), 3u);

    // /vsistdout/ sends the CSV to standard output, where the test reads it. The reference is
    // quoted because some forms hold spaces, such as the exact name of EPSG:3035.
    const Outcome gdal = Shell("ogr2ogr -f CSV -lco GEOMETRY=AS_XY /vsistdout/ " + Quote(data) +
                                   " -t_srs " + Quote(GetParam().gdalSrs),
                               Path("ogr2ogr.txt"));
    ASSERT_EQ(gdal.status, 0) << gdal.err;
    std::istringstream theirs(gdal.out);
    std::string line;
    std::getline(theirs, line); // X,Y,code
    // Row 0 of our file is its header and ogr2ogr's header has just been read off, so row 1 is
    // point A on both sides and row 2 is point B. This relies on both tools keeping the order of
    // the features.
    for (size_t row = 1; row <= 2; ++row) {
        ASSERT_TRUE(std::getline(theirs, line));
        std::istringstream fields(line);
        std::string x, y;
        std::getline(fields, x, ',');
        std::getline(fields, y, ',');
        // Our column 0 holds the code asked for with --id, which moves X and Y to columns 1 and 2;
        // ogr2ogr writes X and Y first.
        for (const auto& [column, expected] : {std::pair{1, x}, std::pair{2, y}}) {
            const double value = std::stod(expected);
            // The tolerance is one millionth of the value, but never below 1e-6, so that figures
            // near zero do not demand the impossible. An easting of 4,321,000 may differ by about
            // 4.3, a longitude of 10.5 by about 0.00001.
            EXPECT_NEAR(std::stod(ours[row][static_cast<size_t>(column)]), value,
                        1e-6 * std::max(1.0, std::abs(value)))
                << GetParam().name << " row " << row << " column " << column;
        }
    }
}

// Where the two references are spelled differently, the case shows that a form leads to the right
// code; where they are the same, that the form is accepted as GDAL accepts it. The names become
// part of the test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Forms, SrsForms,
    ::testing::Values(
        FormCase{"EpsgCode", "EPSG:3035", "EPSG:3035", ""},
        FormCase{"EsriCode", "ESRI:54009", "ESRI:54009", ""},
        FormCase{"Urn", "urn:ogc:def:crs:EPSG::27700", "EPSG:27700", ""},
        FormCase{"ProjString", "+proj=utm +zone=32 +datum=WGS84 +units=m", "EPSG:32632", ""},
        FormCase{"PrjFile", "FILE", "EPSG:3035",
                 "PROJCS[\"ETRS_1989_LAEA\",GEOGCS[\"GCS_ETRS_1989\",DATUM[\"D_ETRS_1989\","
                 "SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],"
                 "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Lambert_Azimuthal_Equal_"
                 "Area\"],PARAMETER[\"False_Easting\",4321000.0],PARAMETER[\"False_Northing\","
                 "3210000.0],PARAMETER[\"Central_Meridian\",10.0],PARAMETER[\"Latitude_Of_"
                 "Origin\",52.0],UNIT[\"Meter\",1.0]]\n"},
        FormCase{"ExactName", "ETRS89-extended / LAEA Europe", "EPSG:3035", ""},
        FormCase{"GdalsShortName", "NAD27", "NAD27", ""},
        FormCase{"CompoundWithAHorizontalPart", "EPSG:7415", "EPSG:7415", ""}),
    [](const auto& param) { return std::string(param.param.name); });

struct UnfitCase {
    const char* name;
    const char* srs;
    std::vector<std::string> options;
    const char* reason; // in what the refusal says
};

void PrintTo(const UnfitCase& c, std::ostream* os) {
    *os << c.name;
}

class UnfitReference : public EndToEnd, public ::testing::WithParamInterface<UnfitCase> {};

// A reference that cannot give the measures asked for would give every feature empty columns:
// refused before the first feature, with the reason, and the earlier file stays.
TEST_P(UnfitReference, IsRefusedBeforeTheFirstFeature) {
    const std::string data = FromGeoJson("pts.gpkg", kPoints, "pts");
    const std::string output = Path("pts.txt");
    // With --force the tool may replace this file, so finding it unchanged afterwards shows that
    // the refusal came before the output was touched, not that the file was protected by its
    // existence.
    WriteFile(output, "earlier\r\n");
    std::vector<std::string> arguments{data, "-o",    output,        "--force",
                                       "-q", "--srs", GetParam().srs};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    const Outcome run = Run(arguments);
    EXPECT_TRUE(EndedWith(run, {2}));
    // A substring is enough, so a case can give the whole message or only the part that matters to
    // it.
    EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Record Call Stack"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(output), "earlier\r\n");
}

// The first two references are projections without an inverse, so vertices cannot be taken back to
// longitude and latitude. The third is an engineering reference, which has no ellipsoid to measure
// on.
INSTANTIATE_TEST_SUITE_P(
    Measures, UnfitReference,
    ::testing::Values(
        UnfitCase{"NoInverseForGeodesic",
                  "+proj=bacon +datum=WGS84",
                  {"--perimeter", "--geodesic"},
                  "--geodesic is refused: Ellipsoidal measures need every vertex in longitude and "
                  "latitude: '+proj=bacon +datum=WGS84' has no inverse"},
        UnfitCase{"NoInverseForCentroidLonLat",
                  "+proj=nicol +ellps=GRS80",
                  {"--centroid", "--centroid-lonlat"},
                  "has no inverse"},
        UnfitCase{"NoEllipsoid",
                  "ENGCRS[\"Site\",EDATUM[\"site\"],CS[Cartesian,2],"
                  "AXIS[\"x\",east],AXIS[\"y\",north],LENGTHUNIT[\"metre\",1]]",
                  {"--geodesic"},
                  "'Site' is not a horizontal reference"}),
    [](const auto& param) { return std::string(param.param.name); });

class ProjDatabase : public EndToEnd {};

// The dataset is made before the run and under the normal environment; only the tool itself is
// started with PROJ_DATA pointing at an empty folder.
TEST_F(ProjDatabase, NotFoundIsSaidAsSuch) {
    const std::string data = FromGeoJson("pts.gpkg", kPoints, "pts");
    std::filesystem::create_directories(Path("empty"));
    const Outcome run = Run({data, "-o", Path("pts.txt"), "--srs", "EPSG:3035", "-q"},
                            "env PROJ_DATA=" + Quote(Path("empty")));
    EXPECT_TRUE(EndedWith(run, {2}));
    EXPECT_NE(run.err.find("tarnwick2xl: The map's spatial reference 'EPSG:3035' cannot be read: "
                           "PROJ cannot open its database of references (proj.db)"),
              std::string::npos)
        << run.err;
    // That wording would blame the reference the user typed, which is valid here.
    EXPECT_EQ(run.err.find("not understood"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(Path("pts.txt")));
}

// The exact limit at which only PROJ's database fails depends on the build, so limits from 4 to 8
// are tried until one gives the expected message. Standard input, output and error already take
// three handles, so a limit of 4 leaves one.
TEST_F(ProjDatabase, TooFewFileHandlesIsSaidAsSuch) {
    const std::string data = FromGeoJson("pts.gpkg", kPoints, "pts");
    // Few enough that the dataset opens and PROJ's database does not, whatever the build.
    bool told = false;
    for (int handles = 4; handles <= 8 && !told; ++handles) {
        // --force matters because a round that succeeds leaves pts.txt behind for the next one.
        const Outcome run =
            Run({data, "-o", Path("pts.txt"), "--srs", "EPSG:3035", "-q", "--force"},
                "prlimit --nofile=" + std::to_string(handles));
        if (run.err.find("runtime error:") != std::string::npos ||
            run.err.find("Sanitizer") != std::string::npos) {
            GTEST_SKIP() << "a sanitizer's runtime fails first with so few file handles";
        }
        EXPECT_EQ(run.err.find("not understood"), std::string::npos) << run.err;
        // A round that fails in another way, or not at all, is no failure by itself: the loop goes
        // on to the next limit. The message has to name the database and also point to ulimit -n,
        // the setting the user can change.
        told = run.status == 2 &&
               run.err.find("PROJ cannot open its database of references (proj.db)") !=
                   std::string::npos &&
               run.err.find("ulimit -n") != std::string::npos;
    }
    EXPECT_TRUE(told);
}

} // namespace
} // namespace tarnwick::reliability
