// Reading a dataset changes nothing in its folder: no driver cache (GML's .gfs, a .gz's
// .properties, a raster's .aux.xml), no journal left, no file touched. The folder of the inputs
// is listed, names, sizes and modification times, before and after --list and an export, for
// every format the suite reads.

#include "EndToEnd.h"

#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace tarnwick::reliability {
namespace {

namespace fs = std::filesystem;

// Takes the state of the folder "in" as text, runs the tool twice over datasets in it and demands
// the same text after both runs. A FolderCase makes its inputs through the fixture's helpers and
// returns the names to hand to the tool, which may be GDAL virtual paths into an archive. One test
// body serves all the cases: it lists, then exports into the sibling folder "out", so the tool's
// own result is no change to "in". The reference listing has to be taken after the inputs are made
// and before the first run.
const char* kWells = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"n":1,"name":"north"},"geometry":{"type":"Point","coordinates":[5,45]}},
{"type":"Feature","properties":{"n":2,"name":"south"},"geometry":{"type":"Point","coordinates":[5,44]}}]})";

// Every entry under the folder with its size and modification time to the nanosecond.
std::string Listing(const std::string& folder) {
    // The text is for comparing only: nanoseconds are not padded, so 5 ns after second 12 reads
    // "12.5".
    std::ostringstream text;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // lstat describes a symbolic link itself, where stat would report the file it leads to.
        struct stat status {};
        ::lstat(entry.path().c_str(), &status);
        text << entry.path().lexically_relative(folder).string() << " " << status.st_size << " "
             << status.st_mtim.tv_sec << "." << status.st_mtim.tv_nsec << "\n";
    }
    return text.str();
}

class InputFolders : public EndToEnd {
public:
    void SetUp() override {
        EndToEnd::SetUp();
        // create_directory makes a single level, so the folder that Path leads into has to exist
        // by now.
        fs::create_directory(Path("in"));
        fs::create_directory(Path("out"));
    }
    // The wells as a dataset in the input folder, by ogr2ogr's options.
    std::string Wells(const std::string& name, const std::string& options) {
        // The layer name is fixed because the test asks for --layer wells whatever the format.
        return FromGeoJson("in/" + name, kWells, "wells", options);
    }
    void InFolder(const std::string& command) {
        // The command can use bare file names after the cd. Its captured output goes beside "in",
        // not into it, so it stays out of the listing.
        const Outcome made = Shell("cd " + Quote(Path("in")) + " && " + command, Path("made.txt"));
        // ASSERT leaves only this helper: a case's lambda still goes on and returns its dataset
        // after a failure here.
        ASSERT_EQ(made.status, 0) << made.err;
    }
};

// The function takes the fixture as an argument because the cases are built before a test object
// exists. The name becomes the end of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct FolderCase {
    const char* name;
    // Makes the inputs in the folder "in" and gives the datasets to hand the tool.
    std::function<std::vector<std::string>(InputFolders&)> make;
};

// GoogleTest finds this by argument lookup; without it a failing case would be printed as raw
// bytes.
void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class InputFolder : public InputFolders, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(InputFolder, IsTheSameAfterAListAndAnExport) {
    const std::vector<std::string> datasets = GetParam().make(*this);
    const std::string before = Listing(Path("in"));
    // An empty listing would equal another empty one, and the comparisons below would prove
    // nothing.
    ASSERT_NE(before, "");

    // A copy, so that --list does not reach the export's arguments.
    std::vector<std::string> list = datasets;
    list.push_back("--list");
    const Outcome listed = Run(list);
    EXPECT_TRUE(EndedWith(listed, {0}));
    // EXPECT lets the export run even after a difference here. Both comparisons use the same
    // reference, so a file left by --list fails the second one too.
    EXPECT_EQ(Listing(Path("in")), before) << "after --list";

    std::vector<std::string> exporting = datasets;
    for (const char* option : {"--layer", "wells", "--all-fields", "--vertices", "-q", "-o"}) {
        exporting.push_back(option);
    }
    // The options above end with -o, so this path must be the next argument.
    exporting.push_back(Path("out/wells.txt"));
    const Outcome exported = Run(exporting);
    EXPECT_TRUE(EndedWith(exported, {0}));
    // "south" is the second feature's name: finding it shows that the export really read the data
    // through to the last feature.
    EXPECT_NE(ReadFile(Path("out/wells.txt")).find("south"), std::string::npos);
    EXPECT_EQ(Listing(Path("in")), before) << "after the export";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, InputFolder,
    ::testing::Values(
        FolderCase{"GeoPackage",
                   [](InputFolders& test) {
                       return std::vector<std::string>{test.Wells("wells.gpkg", "-f GPKG")};
                   }},
        FolderCase{"Shapefile",
                   [](InputFolders& test) {
                       return std::vector<std::string>{test.Wells("wells.shp", "")};
                   }},
        FolderCase{"GeoJson",
                   [](InputFolders& test) {
                       return std::vector<std::string>{test.Wells("wells.geojson", "")};
                   }},
        FolderCase{"GeoJsonSequence",
                   [](InputFolders& test) {
                       return std::vector<std::string>{
                           test.Wells("wells.geojsonl", "-f GeoJSONSeq")};
                   }},
        FolderCase{"Csv",
                   [](InputFolders& test) {
                       return std::vector<std::string>{
                           test.Wells("wells.csv", "-lco GEOMETRY=AS_WKT")};
                   }},
        FolderCase{"GmlWithoutItsSchema",
                   [](InputFolders& test) {
                       const std::string gml = test.Wells("wells.gml", "-f GML");
                       // Without the .xsd the GML driver has to work out the fields by scanning
                       // the file, which is when it would save a .gfs.
                       fs::remove(test.Path("in/wells.xsd"));
                       return std::vector<std::string>{gml};
                   }},
        FolderCase{"GmlWithItsSchema",
                   [](InputFolders& test) {
                       return std::vector<std::string>{test.Wells("wells.gml", "-f GML")};
                   }},
        FolderCase{"Kml",
                   [](InputFolders& test) {
                       return std::vector<std::string>{test.Wells("wells.kml", "-f KML")};
                   }},
        FolderCase{"FlatGeobuf",
                   [](InputFolders& test) {
                       return std::vector<std::string>{test.Wells("wells.fgb", "-f FlatGeobuf")};
                   }},
        FolderCase{"Sqlite",
                   [](InputFolders& test) {
                       return std::vector<std::string>{test.Wells("wells.sqlite", "-f SQLite")};
                   }},
        FolderCase{"GeoPackageInWalMode",
                   [](InputFolders& test) {
                       const std::string gpkg = test.Wells("wells.gpkg", "-f GPKG");
                       // WAL mode is stored in the database file, so it outlasts this command.
                       // Opening such a database normally creates -wal and -shm files beside it.
                       test.InFolder("sqlite3 wells.gpkg 'PRAGMA journal_mode=WAL;' >/dev/null");
                       return std::vector<std::string>{gpkg};
                   }},
        FolderCase{"OgrVrtOverACsv",
                   [](InputFolders& test) {
                       test.Wells("wells.csv", "-lco GEOMETRY=AS_WKT");
                       // The source path is resolved against the VRT's own folder, and the CSV
                       // stays in "in", so the listing watches both files.
                       WriteFile(test.Path("in/wells.vrt"),
                                 "<OGRVRTDataSource><OGRVRTLayer name=\"wells\">"
                                 "<SrcDataSource relativeToVRT=\"1\">wells.csv</SrcDataSource>"
                                 "<GeometryField encoding=\"WKT\" field=\"WKT\"/>"
                                 "</OGRVRTLayer></OGRVRTDataSource>");
                       return std::vector<std::string>{test.Path("in/wells.vrt")};
                   }},
        FolderCase{"ShapefileInAZip",
                   [](InputFolders& test) {
                       test.Wells("wells.shp", "");
                       // With -m zip deletes the files it has packed, leaving only the archive to
                       // read from.
                       test.InFolder("zip -q -m wells.zip wells.shp wells.shx wells.dbf wells.prj");
                       return std::vector<std::string>{"/vsizip/" + test.Path("in/wells.zip") +
                                                       "/wells.shp"};
                   }},
        FolderCase{"GzippedGeoJson",
                   [](InputFolders& test) {
                       test.Wells("wells.geojson", "");
                       test.InFolder("gzip wells.geojson");
                       return std::vector<std::string>{"/vsigzip/" +
                                                       test.Path("in/wells.geojson.gz")};
                   }},
        FolderCase{"GeoJsonInATar",
                   [](InputFolders& test) {
                       test.Wells("wells.geojson", "");
                       test.InFolder("tar cf wells.tar wells.geojson && rm wells.geojson");
                       return std::vector<std::string>{"/vsitar/" + test.Path("in/wells.tar") +
                                                       "/wells.geojson"};
                   }},
        FolderCase{"GmlInAZipInsideAGzip",
                   [](InputFolders& test) {
                       test.Wells("wells.gml", "-f GML");
                       test.InFolder("rm wells.xsd && zip -q -m wells.zip wells.gml && gzip "
                                     "wells.zip");
                       // The braces mark where the inner path ends: the gzip is unpacked first,
                       // then wells.gml is looked up in the resulting zip.
                       return std::vector<std::string>{
                           "/vsizip/{/vsigzip/" + test.Path("in/wells.zip.gz") + "}/wells.gml"};
                   }},
        FolderCase{"GeoTiffBesideTheLayer",
                   [](InputFolders& test) {
                       const std::string gpkg = test.Wells("wells.gpkg", "-f GPKG");
                       // Four cells of 0.25 degrees from (5, 45) reach to 6 east and 44 north, so
                       // both wells lie on the raster's western edge. Dropping the last reference
                       // to d closes the file, so it is complete before the listing.
                       test.Python("from osgeo import gdal\n"
                                   "d = gdal.GetDriverByName('GTiff').Create(" +
                                   Quote(test.Path("in/dem.tif")) +
                                   ", 4, 4)\n"
                                   "d.SetGeoTransform((5, 0.25, 0, 45, 0, -0.25))\n"
                                   "d.SetProjection('EPSG:4326')\n"
                                   "d = None\n");
                       return std::vector<std::string>{gpkg, test.Path("in/dem.tif")};
                   }}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace tarnwick::reliability
