// Several layers in one run of the command-line host: a worksheet a layer in one workbook, or a
// file a layer beside -o, each exactly what the layer's own export gives; names made valid and
// unique; every target checked before the first is written; a failing layer leaves no
// half-made output.

#include "tests/reliability/EndToEnd.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tarnwick::reliability {
namespace {

namespace fs = std::filesystem;

constexpr const char* kParcels = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"code": "007", "name": "Mill", "area_ha": 1.5}, "geometry": {"type": "Polygon",
  "coordinates": [[[0, 0], [4, 0], [4, 4], [0, 4], [0, 0]], [[1, 1], [2, 1], [2, 2], [1, 1]]]}},
 {"type": "Feature", "properties": {"code": "008", "name": "Ford", "area_ha": 0.5}, "geometry": {"type": "Polygon",
  "coordinates": [[[5, 5], [6, 5], [6, 7], [5, 5]]]}}]})";

constexpr const char* kLines = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"code": "r1", "name": "High Street"}, "geometry":
  {"type": "LineString", "coordinates": [[0, 0], [1, 1], [2, 0]]}},
 {"type": "Feature", "properties": {"code": "r2", "name": "Mill Lane"}, "geometry":
  {"type": "LineString", "coordinates": [[3, 3], [4, 4]]}}]})";

constexpr const char* kPoints = R"({"type": "FeatureCollection", "features": [
 {"type": "Feature", "properties": {"code": "w1", "name": "North"}, "geometry":
  {"type": "Point", "coordinates": [0.5, 0.25]}},
 {"type": "Feature", "properties": {"code": "w2", "name": "South"}, "geometry":
  {"type": "Point", "coordinates": [1.5, -0.25]}}]})";

// Names that a worksheet or a file cannot carry as they are; two names to the dialog, which
// compares them without regard to case, but one to a workbook (and to some file systems) once
// made valid.
const std::string kRoads = "Roads: main/side [2024]";
const std::string kWells = "roads: main_side [2024]";

// Prints each worksheet of a workbook, as xlrd or openpyxl reads it: its name, then each row's
// cells as value, number format and boldness, then the fitted widths.
constexpr const char* kDumpSheets = R"(
import json, sys
path = sys.argv[1]
if path.endswith(".xls"):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    for s in book.sheets():
        print("sheet", json.dumps(s.name, ensure_ascii=False))
        for r in range(s.nrows):
            cells = []
            for cell in s.row(r):
                xf = book.xf_list[cell.xf_index]
                cells.append([cell.ctype, cell.value, xf.format_key,
                              book.font_list[xf.font_index].bold])
            print(json.dumps(cells, ensure_ascii=False))
        print("widths", sorted((c, i.width) for c, i in s.colinfo_map.items()))
else:
    import openpyxl
    book = openpyxl.load_workbook(path)
    for s in book.worksheets:
        print("sheet", json.dumps(s.title, ensure_ascii=False))
        for row in s.iter_rows():
            print(json.dumps([[c.value, c.number_format, bool(c.font.b)] for c in row],
                             ensure_ascii=False, default=str))
        print("widths", sorted((k, d.width) for k, d in s.column_dimensions.items()
                               if d.customWidth))
)";

class SeveralLayers : public EndToEnd {
public:
    void SetUp() override {
        EndToEnd::SetUp();
        parcels = FromGeoJson("parcels.gpkg", kParcels, "parcels");
        roads = LayerFile("roads.gpkg", kLines, kRoads);
        wells = LayerFile("wells.gpkg", kPoints, kWells);
    }

    // A dataset of one layer of that name, which FromGeoJson cannot take for a file's name.
    std::string LayerFile(const std::string& name, const std::string& geojson,
                          const std::string& layer) {
        const std::string made = FromGeoJson(name, geojson, "source");
        const Outcome renamed = Shell("ogrinfo -q " + Quote(made) + " -sql " +
                                          Quote("ALTER TABLE source RENAME TO \"" + layer + "\""),
                                      Path("ogrinfo.txt"));
        EXPECT_EQ(renamed.status, 0) << renamed.err;
        return made;
    }

    // The blocks of kDumpSheets' output, one a sheet, each without its name line; the names.
    std::vector<std::string> Sheets(const std::string& path, std::vector<std::string>* names) {
        const std::string dump = Python(kDumpSheets, {path});
        std::vector<std::string> blocks;
        for (std::size_t at = 0; at < dump.size();) {
            const std::size_t end = std::min(dump.find("\nsheet ", at), dump.size() - 1) + 1;
            const std::string block = dump.substr(at, end - at);
            const std::size_t nameEnd = block.find('\n');
            if (names != nullptr) {
                names->push_back(block.substr(6, nameEnd - 6));
            }
            blocks.push_back(block.substr(nameEnd + 1));
            at = end;
        }
        return blocks;
    }

    // The names in the folder that begin with the prefix, sorted.
    std::vector<std::string> FilesNamed(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(prefix)) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string parcels, roads, wells;
};

const std::vector<std::string> kMeasures{"--id",       "code",       "--area",      "--perimeter",
                                         "--centroid", "--vertices", "--all-fields"};

// What those measures in the layers' WGS 84 say on standard error, whatever it is.
const std::string kSquareDegrees =
    "tarnwick2xl: warning: the reference is geographic, so areas are in square degrees: choose a "
    "projected one with --srs, or --geodesic, for square metres\n";

std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

class SeveralLayersToAWorkbook : public SeveralLayers,
                                 public ::testing::WithParamInterface<const char*> {};

// Three layers of three kinds, in an order that is not the map's: each sheet is the layer's own
// export, cell for cell and look for look, under a valid and unique name.
TEST_P(SeveralLayersToAWorkbook, HoldsASheetALayerEachLaidOutAsItsOwnExport) {
    const std::string extension = GetParam();
    const std::string out = Path("layers." + extension);
    const Outcome run = Run(With({parcels, roads, wells, "-o", out, "--layer", kWells, "--layer",
                                  "parcels", "--layer", kRoads},
                                 kMeasures));
    ASSERT_TRUE(EndedWith(run, {0})) << Describe(run);
    EXPECT_EQ(run.err, kSquareDegrees);

    std::vector<std::string> names;
    const std::vector<std::string> sheets = Sheets(out, &names);
    EXPECT_EQ(names, (std::vector<std::string>{"\"roads_ main_side _2024_\"", "\"parcels\"",
                                               "\"Roads_ main_side _2024__2\""}));
    ASSERT_EQ(sheets.size(), 3u);
    const std::vector<std::string> layers{kWells, "parcels", kRoads};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const std::string single = Exported(parcels, "single." + extension,
                                            With({roads, wells, "--layer", layers[i]}, kMeasures));
        EXPECT_EQ(sheets[i], Sheets(single, nullptr).front()) << layers[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SeveralLayersToAWorkbook, ::testing::Values("xls", "xlsx"));

class SeveralLayersToFiles : public SeveralLayers,
                             public ::testing::WithParamInterface<const char*> {};

// Every layer of the map in its order, a table without shapes left out: a file each beside -o,
// named after its layer and safe as a file's name, byte for byte the layer's own export.
TEST_P(SeveralLayersToFiles, GiveAFileALayerBesideTheOutputEachItsOwnExport) {
    const std::string extension = GetParam();
    const std::string hidden = LayerFile("hidden.gpkg", kPoints, ".hidden");
    WriteFile(Path("notes.csv"), "code,note\nn1,no shape\n");
    const std::string notes = Path("notes.gpkg");
    ASSERT_EQ(
        Shell("ogr2ogr " + Quote(notes) + " " + Quote(Path("notes.csv")), Path("o.txt")).status, 0);
    const Outcome run = Run(
        With({parcels, notes, roads, wells, hidden, "-o", Path("out." + extension), "--all-layers"},
             kMeasures));
    ASSERT_TRUE(EndedWith(run, {0})) << Describe(run);
    EXPECT_EQ(run.err, kSquareDegrees);

    const std::vector<std::string> files{"out-parcels", "out-Roads: main_side [2024]",
                                         "out-roads: main_side [2024]_2", "out-_hidden"};
    std::vector<std::string> expected;
    for (const auto& file : files) {
        expected.push_back(file + "." + extension);
    }
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(FilesNamed("out"), sorted);

    const std::vector<std::string> layers{"parcels", kRoads, kWells, ".hidden"};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const std::string single =
            Exported(parcels, "single." + extension,
                     With({notes, roads, wells, hidden, "--layer", layers[i]}, kMeasures));
        EXPECT_EQ(ReadFile(Path(expected[i])), ReadFile(single)) << layers[i];
        if (extension == "xml") {
            const Outcome lint =
                Shell("xmllint --noout " + Quote(Path(expected[i])), Path("x.txt"));
            EXPECT_EQ(lint.status, 0) << lint.err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SeveralLayersToFiles, ::testing::Values("txt", "xml"));

// On a terminal the bar counts the features of every layer against their total, and one line
// ends the run with each layer's figures.
TEST_F(SeveralLayers, ProgressAndTheSummaryLineCoverEveryLayer) {
    auto onTerminal = [&](const std::string& output) {
        std::string command = std::string(TARNWICK2XL_EXECUTABLE);
        for (const auto& a : {parcels, roads, wells, std::string("-o"), output,
                              std::string("--all-layers"), std::string("--vertices")}) {
            command += " " + Quote(a);
        }
        // script gives the command a pseudo-terminal and copies what it shows to its output.
        return Shell("script -qec " + Quote(command + " 2>&1 >/dev/null") + " /dev/null",
                     Path("script.txt"));
    };
    const std::string reference = "; map reference EPSG:4326 (degree): Area in square degrees\r\n";
    const std::string xlsx = Path("all.xlsx");
    Outcome run = onTerminal(xlsx);
    ASSERT_TRUE(EndedWith(run, {0})) << Describe(run);
    EXPECT_NE(run.out.find("] 6 / 6 100%"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("6 features of 3 layers to " + xlsx + ": parcels 2 (13 vertex rows), " +
                           kRoads + " 2 (5 vertex rows), " + kWells + " 2 (2 vertex rows)" +
                           reference),
              std::string::npos)
        << run.out;

    run = onTerminal(Path("all.xml"));
    ASSERT_TRUE(EndedWith(run, {0})) << Describe(run);
    EXPECT_NE(run.out.find("6 features of 3 layers: parcels 2 to " + Path("all-parcels.xml") +
                           ", " + kRoads + " 2 to " + Path("all-Roads: main_side [2024].xml") +
                           ", " + kWells + " 2 to " + Path("all-roads: main_side [2024]_2.xml") +
                           reference),
              std::string::npos)
        << run.out;
}

class AFailingLayer : public SeveralLayers, public ::testing::WithParamInterface<const char*> {};

// The second of three layers fails at its second feature: the workbook is not saved at all; of
// the files, the first layer's is complete and neither the failing one's nor the next is made.
TEST_P(AFailingLayer, LeavesNothingHalfMadeAndIsNamed) {
    const std::string extension = GetParam();
    const std::string broken = FromGeoJson("broken.gpkg", kLines, "broken");
    Python(R"(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for (name,) in db.execute("SELECT name FROM sqlite_master WHERE type = 'trigger'").fetchall():
    db.execute('DROP TRIGGER "%s"' % name)
db.execute("UPDATE broken SET geom = zeroblob(8) WHERE fid = 2")
db.commit()
)",
           {broken});
    const std::string out = Path("out." + extension);
    const Outcome run = Run(With({parcels, broken, roads, "-o", out, "--layer", "parcels",
                                  "--layer", "broken", "--layer", kRoads},
                                 kMeasures));
    ASSERT_TRUE(EndedWith(run, {1})) << Describe(run);
    EXPECT_TRUE(run.err.starts_with("tarnwick2xl: export of layer 'broken' failed: ")) << run.err;
    EXPECT_NE(run.err.find("feature 2 of layer 'broken'"), std::string::npos) << run.err;
    if (extension == "xls" || extension == "xlsx") {
        EXPECT_EQ(FilesNamed("out"), std::vector<std::string>{});
        EXPECT_NE(run.err.find("tarnwick2xl: '" + out +
                               "' was not written: the workbook is saved only with every layer "
                               "in it\n"),
                  std::string::npos)
            << run.err;
        return;
    }
    EXPECT_EQ(FilesNamed("out"), std::vector<std::string>{"out-parcels." + extension});
    EXPECT_EQ(ReadFile(Path("out-parcels." + extension)),
              ReadFile(Exported(parcels, "single." + extension, kMeasures)));
    EXPECT_TRUE(run.err.ends_with("tarnwick2xl: written before the failure: '" +
                                  Path("out-parcels." + extension) + "'; not written: '" +
                                  Path("out-broken." + extension) + "', '" +
                                  Path("out-Roads: main_side [2024]." + extension) + "'\n"))
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(Formats, AFailingLayer, ::testing::Values("txt", "xml", "xls", "xlsx"));

// A layer of that many fields, f1 to fN, and one feature.
std::string WideLayer(int fields) {
    std::string properties;
    for (int i = 1; i <= fields; ++i) {
        properties +=
            (i == 1 ? "" : ", ") + ("\"f" + std::to_string(i) + "\": " + std::to_string(i));
    }
    return R"({"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {)" +
           properties + R"(}, "geometry": {"type": "Point", "coordinates": [1, 2]}}]})";
}

// The .xls limits hold for each sheet, not for the workbook: two layers of 200 columns fit, one
// of 300 does not, and the workbook is then not saved.
TEST_F(SeveralLayers, XlsLimitsApplyToEachSheet) {
    const std::string first = FromGeoJson("first.gpkg", WideLayer(199), "first");
    const std::string second = FromGeoJson("second.gpkg", WideLayer(199), "second");
    const std::string out = Path("wide.xls");
    const Outcome fits = Run({first, second, "-o", out, "--all-layers", "--all-fields"});
    ASSERT_TRUE(EndedWith(fits, {0})) << Describe(fits);
    const std::vector<std::string> sheets = Sheets(out, nullptr);
    ASSERT_EQ(sheets.size(), 2u);
    // ID, fid and the 199 fields: 201 columns in each sheet.
    for (const std::string& sheet : sheets) {
        EXPECT_TRUE(sheet.starts_with("[[1, \"ID\", 0, 1], [1, \"fid\", 0, 1], [1, \"f1\", 0, 1]"));
        EXPECT_NE(sheet.find("[1, \"f199\", 0, 1]]\n"), std::string::npos);
    }

    const std::string wide = FromGeoJson("wide.gpkg", WideLayer(299), "wide");
    const Outcome refused =
        Run({first, wide, second, "-o", Path("wider.xls"), "--all-layers", "--all-fields"});
    ASSERT_TRUE(EndedWith(refused, {1})) << Describe(refused);
    EXPECT_TRUE(refused.err.starts_with("tarnwick2xl: export of layer 'wide' failed: "))
        << refused.err;
    EXPECT_NE(refused.err.find("the layer needs 301 columns, more than the 256"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(Path("wider.xls")));
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> options;
    int status;
    std::string message; // what standard error says, after "tarnwick2xl: "
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedBeforeTheFirstLayer : public SeveralLayers,
                                   public ::testing::WithParamInterface<RefusalCase> {};

// What only a later layer shows is found before the first layer's file is made.
TEST_P(RefusedBeforeTheFirstLayer, WritesNoFile) {
    WriteFile(Path("out-roads.txt"), "kept\n");
    const std::string roadsLayer = FromGeoJson("roads2.gpkg", kLines, "roads");
    const Outcome run = Run(
        With({parcels, roadsLayer, "-o", Path("out.txt"), "--layer", "parcels", "--layer", "roads"},
             GetParam().options));
    ASSERT_TRUE(EndedWith(run, {GetParam().status})) << Describe(run);
    std::string message = GetParam().message;
    const std::size_t at = message.find("FOLDER/");
    if (at != std::string::npos) {
        message.replace(at, 7, folder + "/");
    }
    EXPECT_TRUE(run.err.starts_with("tarnwick2xl: " + message)) << run.err;
    EXPECT_EQ(FilesNamed("out"), std::vector<std::string>{"out-roads.txt"});
    EXPECT_EQ(ReadFile(Path("out-roads.txt")), "kept\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedBeforeTheFirstLayer,
    ::testing::Values(RefusalCase{"ALaterFileExists",
                                  {},
                                  1,
                                  "'FOLDER/out-roads.txt' exists; add --force to overwrite it\n"},
                      RefusalCase{"AFieldTheSecondLayerLacks",
                                  {"--force", "--field", "area_ha"},
                                  2,
                                  "--field 'area_ha' names no field of 'roads'"},
                      RefusalCase{"AFilterTheSecondLayerRefuses",
                                  {"--force", "--where", "area_ha > 1"},
                                  2,
                                  "--where 'area_ha > 1' is refused on 'roads': "}));

// An existing workbook is replaced only with --force, and then by one holding every layer.
TEST_F(SeveralLayers, AnExistingWorkbookIsKeptWithoutForce) {
    const std::string out = Path("out.xlsx");
    WriteFile(out, "kept\n");
    const Outcome kept = Run({parcels, roads, wells, "-o", out, "--all-layers"});
    ASSERT_TRUE(EndedWith(kept, {1})) << Describe(kept);
    EXPECT_EQ(kept.err, "tarnwick2xl: '" + out + "' exists; add --force to overwrite it\n");
    EXPECT_EQ(ReadFile(out), "kept\n");
    EXPECT_EQ(FilesNamed("out"), std::vector<std::string>{"out.xlsx"});

    const Outcome replaced = Run({parcels, roads, wells, "-o", out, "--all-layers", "--force"});
    ASSERT_TRUE(EndedWith(replaced, {0})) << Describe(replaced);
    EXPECT_EQ(Sheets(out, nullptr).size(), 3u);
}

// A layer's file that would be an input dataset is refused, as the output itself is; and
// standard output cannot stand beside itself.
TEST_F(SeveralLayers, RefusesAFileThatIsAnInputOrBesideStandardOutput) {
    const std::string input = FromGeoJson("out-roads.gpkg", kLines, "roads");
    const Outcome run =
        Run({parcels, input, "-o", Path("out.gpkg"), "--format", "txt", "--all-layers", "--force"});
    ASSERT_TRUE(EndedWith(run, {2})) << Describe(run);
    EXPECT_TRUE(run.err.starts_with("tarnwick2xl: refusing to write over the input dataset "))
        << run.err;
    EXPECT_EQ(FilesNamed("out"), std::vector<std::string>{"out-roads.gpkg"});

    const Outcome stdoutRun = Run({parcels, input, "-o", "-", "--all-layers"});
    ASSERT_TRUE(EndedWith(stdoutRun, {2})) << Describe(stdoutRun);
    EXPECT_EQ(stdoutRun.out, "");
    EXPECT_NE(stdoutRun.err.find("several layers go to a file each beside -o"), std::string::npos)
        << stdoutRun.err;
}

} // namespace
} // namespace tarnwick::reliability
