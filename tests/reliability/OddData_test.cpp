// Data that is odd but valid, through the command-line host into every format, read back by the
// independent readers: exported in full. And vertices outside the map reference's area of use:
// projected as PROJ projects them, with a warning, unless PROJ cannot project them.

#include "EndToEnd.h"
#include "tests/support/TabDelimited.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace tarnwick::reliability {
namespace {

// Gives the lines as lists of fields, so lines[0] is the header and lines[n][k] the field k of
// line n, both from 0.
std::vector<std::vector<std::string>> Lines(const std::string& text) {
    return tarnwick::testing::TabDelimitedLines(text);
}

// A whole line must be equal; a part of a line does not count.
bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class OddData : public EndToEnd {
public:
    // Runs the script with the kind, the full path and then the extras. Make("points", "pts.gpkg",
    // {"A=10,45"}) passes three arguments and returns the dataset's path.
    std::string Make(const std::string& kind, const std::string& name,
                     const std::vector<std::string>& extra = {}) {
        std::vector<std::string> arguments{kind, Path(name)};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        Python(ReadFile(std::string(RELIABILITY_DIR) + "/make_odd_data.py"), arguments);
        return Path(name);
    }
    Outcome ExportOdd(const std::string& data, const std::string& target) {
        // These options fix the order of the columns, and the tests below pick fields by position.
        // An option added or dropped here shifts their indexes.
        return Run({data, "-o", target, "--id", "big id", "--all-fields", "--area", "--perimeter",
                    "--centroid", "--vertices", "-q"});
    }
};

// In the order of the features. The first is 2^53 + 1, which no double holds; the next two are the
// ends of the 64-bit range; the fourth is 2^52 + 1, which a double does hold.
const std::vector<std::string> kIdentifiers{"9007199254740993",
                                            "-9223372036854775808",
                                            "9223372036854775807",
                                            "4503599627370497",
                                            "123",
                                            "-1"};

TEST_F(OddData, TextHoldsEveryFeatureAndVertexExactly) {
    const std::string data = Make("odd", "odd.gpkg");
    const Outcome run = ExportOdd(data, Path("odd.txt"));
    ASSERT_TRUE(EndedWith(run, {0}));
    const auto lines = Lines(ReadFile(Path("odd.txt")));
    ASSERT_EQ(lines.size(), 1u + 1 + 1 + 5 + 8 + 5 + 4) << "a line per vertex, one per shapeless";
    EXPECT_EQ(lines[0],
              (std::vector<std::string>{"ID", "Area", "Perimeter", "Centroid_X", "Centroid_Y",
                                        "fid", "big id", "name", "say \"hi\"", "Ünïcödé ключ",
                                        "born", "Point_X", "Point_Y", "Point_Z", "Point_M"}));
    std::vector<std::string> identifiers;
    for (const auto& line : lines) {
        // The fields are filled only on a feature's first line, so a non-empty fid picks one line
        // for each feature. The size test guards the index, and the last one skips the header.
        if (line.size() > 5 && !line[5].empty() && line[5] != "fid") {
            identifiers.push_back(line[0]);
            EXPECT_EQ(line[6], line[0]) << "the field as the identifier";
        }
    }
    // Compares order and number as well as the values, so a lost or repeated feature fails here.
    EXPECT_EQ(identifiers, kIdentifiers);
    // No geometry, and an empty polygon: no measures, no vertices, one line.
    EXPECT_EQ(lines[1], (std::vector<std::string>{"9007199254740993", "0", "0", "", "", "1",
                                                  "9007199254740993", "no geometry", "a", "б",
                                                  "07/04/1850"}));
    // The second shapeless feature, dated the day before 1900 begins.
    EXPECT_EQ(lines[2][10], "12/31/1899");
    // The bow-tie's lobes cancel; its boundary does not.
    EXPECT_EQ(std::vector<std::string>(lines[3].begin(), lines[3].begin() + 5),
              (std::vector<std::string>{"9223372036854775807", "0", "9.65685424949238", "1", "1"}));
    EXPECT_EQ(lines[3][10], "10/14/1066");
    // Repeated vertices stay, each on its line.
    EXPECT_EQ(lines[8][1], "0.5");
    EXPECT_EQ(lines[9][11], "0");
    EXPECT_EQ(lines[9][12], "0");
    // An area of 1e600 has no double; the boundary and the centroid have.
    EXPECT_EQ(std::vector<std::string>(lines[16].begin(), lines[16].begin() + 5),
              (std::vector<std::string>{"123", "", "4E+300", "5E+299", "5E+299"}));
    EXPECT_EQ(lines[18][11], "1E+300");
    // A NaN ordinate has no text: the measures it enters are empty, the vertex keeps its Y.
    EXPECT_EQ(std::vector<std::string>(lines[21].begin(), lines[21].begin() + 5),
              (std::vector<std::string>{"-1", "", "", "", ""}));
    // A later vertex line repeats the identifier and leaves measures and fields empty. Its X,
    // field 11, is empty for the NaN, and its Y, field 12, is 0.
    EXPECT_EQ(lines[22], (std::vector<std::string>{"-1", "", "", "", "", "", "", "", "", "", "", "",
                                                   "0", "", ""}));
}

TEST_F(OddData, XmlNamesAndValuesReadBackEqual) {
    const std::string data = Make("odd", "odd.gpkg");
    const Outcome run = ExportOdd(data, Path("odd.xml"));
    ASSERT_TRUE(EndedWith(run, {0}));
    const auto read = ReadBack("xml", Path("odd.xml"));
    // The reader gives lines of element number, name and value, separated by tabs. Elements count
    // from 0, so element i belongs to kIdentifiers[i].
    for (size_t i = 0; i < kIdentifiers.size(); ++i) {
        const std::string element = std::to_string(i) + "\t";
        EXPECT_TRUE(Holds(read, element + TextValue("id") + "\t" + TextValue(kIdentifiers[i])))
            << i;
        // The same number must come through twice, once as the identifier and once as an ordinary
        // field.
        EXPECT_TRUE(Holds(read, element + TextValue("big id") + "\t" + TextValue(kIdentifiers[i])))
            << i;
    }
    // Names with quotes, spaces or letters beyond ASCII must come back unchanged, although none of
    // these would do as a plain XML element name.
    EXPECT_TRUE(Holds(read, "0\t" + TextValue("say \"hi\"") + "\t" + TextValue("a")));
    EXPECT_TRUE(Holds(read, "0\t" + TextValue("Ünïcödé ключ") + "\t" + TextValue("б")));
    EXPECT_TRUE(Holds(read, "0\t" + TextValue("born") + "\t" + TextValue("07/04/1850")));
    // Element 4 is the feature with the huge square, the fifth from 0.
    EXPECT_TRUE(Holds(read, "4\t" + TextValue("Perimeter") + "\t" + TextValue("4E+300")));
}

class OddWorkbook : public OddData, public ::testing::WithParamInterface<const char*> {};

TEST_P(OddWorkbook, HoldsIdentifiersNamesAndDatesExactly) {
    const std::string data = Make("odd", "odd.gpkg");
    const std::string target = Path(std::string("odd.") + GetParam());
    const Outcome run = ExportOdd(data, target);
    ASSERT_TRUE(EndedWith(run, {0}));
    // The reader gives lines of row, column and value. Both count from 1, so lines[n][k] of the
    // text export is row n + 1, column k + 1 here.
    const auto read = ReadBack(GetParam(), target);
    // Row 1 is the header: "big id" is field 6 in the text and so column 7.
    EXPECT_TRUE(Holds(read, "1\t7\t" + TextValue("big id")));
    EXPECT_TRUE(Holds(read, "1\t9\t" + TextValue("say \"hi\"")));
    EXPECT_TRUE(Holds(read, "1\t10\t" + TextValue("Ünïcödé ключ")));
    // A feature's first row holds its identifier as text, whatever the digits: no double holds
    // 9007199254740993.
    EXPECT_TRUE(Holds(read, "2\t1\t" + TextValue("9007199254740993")));
    // The field, column 7, must be exact too, not only the identifier in column 1.
    EXPECT_TRUE(Holds(read, "2\t7\t" + TextValue("9007199254740993")));
    EXPECT_TRUE(Holds(read, "3\t1\t" + TextValue("-9223372036854775808")));
    EXPECT_TRUE(Holds(read, "4\t1\t" + TextValue("9223372036854775807")));
    EXPECT_TRUE(Holds(read, "9\t1\tn:4503599627370497.0"));
    // Before 1900 the spreadsheet has no serial: the date is kept as its text.
    EXPECT_TRUE(Holds(read, "2\t11\t" + TextValue("7/4/1850")));
    // The first day of 1900 is read back as a real date, which puts the border between the two
    // treatments right at the start of that year.
    EXPECT_TRUE(Holds(read, "9\t11\td:1900-01-01T00:00:00"));
    // Row 17 is the first row of the huge square, with its perimeter in column 3; row 18 is its
    // second vertex, with X in column 12.
    EXPECT_TRUE(Holds(read, "17\t3\tn:4e+300"));
    EXPECT_TRUE(Holds(read, "18\t12\tn:1e+300"));
    // Every vertex row is there: the last one closes the NaN feature's ring.
    EXPECT_TRUE(Holds(read, "25\t12\tn:0.0"));
    EXPECT_FALSE(Holds(read, "26\t1\tn:-1.0"));
}

INSTANTIATE_TEST_SUITE_P(Formats, OddWorkbook, ::testing::Values("xls", "xlsx"),
                         [](const auto& param) { return std::string(param.param); });

TEST_F(OddData, PolygonOfAMillionVerticesIsExportedInFull) {
    const std::string data = Make("big", "coast.gpkg");
    // Without --centroid and the fields, the columns are ID, Area, Perimeter and then the vertex,
    // so X is field 3 here and not 11.
    Outcome run = Run({data, "-o", Path("coast.txt"), "--area", "--perimeter", "--vertices", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    const auto lines = Lines(ReadFile(Path("coast.txt")));
    // The header and a line for each vertex.
    ASSERT_EQ(lines.size(), 1000001u);
    // The dataset must outlive its layer and feature in GDAL's Python bindings.
    const std::string figures = Python("import sys\n"
                                       "from osgeo import ogr\n"
                                       "ds = ogr.Open(sys.argv[1])\n"
                                       "feature = ds.GetLayer(0).GetNextFeature()\n"
                                       "g = feature.GetGeometryRef()\n"
                                       "print('%.17g %.17g %d' % (g.GetArea(), "
                                       "g.Boundary().Length(), "
                                       "g.GetGeometryRef(0).GetPointCount()))\n",
                                       {data});
    double area = 0, length = 0;
    int points = 0;
    // 17 digits bring a double back exactly. If the script printed nothing, points would stay 0
    // and the next check would fail.
    std::istringstream(figures) >> area >> length >> points;
    EXPECT_EQ(points, 1000000);
    // A relative tolerance: two programs that add a million terms in different orders may differ
    // in the last digits.
    EXPECT_NEAR(std::stod(lines[1][1]), area, area * 1e-12);
    EXPECT_NEAR(std::stod(lines[1][2]), length, length * 1e-12);
    EXPECT_EQ(lines.back()[3], "1000");

    run = Run({data, "-o", Path("coast.xml"), "--vertices", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    // iterparse with clear drops each element's content once counted, so the document is not kept
    // whole in memory. Adding the comparison adds 1 for a point and 0 for anything else.
    EXPECT_EQ(Python("import sys, xml.etree.ElementTree as ET\n"
                     "n = 0\n"
                     "for event, element in ET.iterparse(sys.argv[1]):\n"
                     "    n += element.tag == 'point'\n"
                     "    element.clear()\n"
                     "print(n)\n",
                     {Path("coast.xml")}),
              "1000000\n");

    run = Run({data, "-o", Path("coast.xlsx"), "--vertices", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    // ElementTree puts the namespace in braces before the tag, so the rows are found by the ending
    // "}row". The header makes the count 1,000,001.
    EXPECT_EQ(Python("import sys, zipfile, xml.etree.ElementTree as ET\n"
                     "n = 0\n"
                     "sheet = zipfile.ZipFile(sys.argv[1]).open('xl/worksheets/sheet1.xml')\n"
                     "for event, element in ET.iterparse(sheet):\n"
                     "    n += element.tag.endswith('}row')\n"
                     "    element.clear()\n"
                     "print(n)\n",
                     {Path("coast.xlsx")}),
              "1000001\n");

    // The older workbook format cannot hold the rows, and says so before writing anything.
    run = Run({data, "-o", Path("coast.xls"), "--vertices", "-q"});
    // A refusal that depends on the format: the same layer and options have just succeeded as
    // .xlsx.
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_NE(run.err.find("the layer needs 1,000,001 rows, more than the 65,536 rows the .xls "
                           "format holds"),
              std::string::npos)
        << run.err;
}

TEST_F(OddData, FortyThousandCharactersAreWholeInTextAndXmlAndRefusedByAWorkbookCell) {
    // Each piece is <&\" once read from JSON: 4 characters.
    std::string json;
    for (int i = 0; i < 10000; ++i) {
        // The raw string holds six characters. JSON reads the doubled backslash as one and the
        // escaped quote as a quote, which leaves four, so 10,000 pieces make 40,000 characters.
        json += R"(<&\\\")";
    }
    const std::string data = FromGeoJson(
        "long.gpkg",
        R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":)"
        R"({"note":")" +
            json + R"("},"geometry":{"type":"LineString","coordinates":[[5,45],[6,46]]}}]})",
        "notes");
    Outcome run = Run({data, "-o", Path("long.txt"), "--field", "note", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    const auto lines = Lines(ReadFile(Path("long.txt")));
    // Without --vertices the line feature takes one line, whatever number of vertices it has.
    ASSERT_EQ(lines.size(), 2u);
    std::string value;
    for (int i = 0; i < 10000; ++i) {
        // The same four characters, written this time with C++ escapes, so the expected value does
        // not pass through JSON.
        value += "<&\\\"";
    }
    EXPECT_EQ(lines[1][1], value);

    run = Run({data, "-o", Path("long.xml"), "--field", "note", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    const auto read = ReadBack("xml", Path("long.xml"));
    // The value is full of < and &, which XML must escape, so equality here shows that escaping
    // and reading back cancel out.
    EXPECT_TRUE(Holds(read, "0\t" + TextValue("note") + "\t" + TextValue(lines[1][1])));

    for (const char* name : {"long.xls", "long.xlsx"}) {
        run = Run({data, "-o", Path(name), "--field", "note", "-q"});
        EXPECT_TRUE(EndedWith(run, {1}));
        // Row 2 is the first below the header and column 2 comes after the ID. The message must
        // name the cell and give both numbers, 40,000 and 32,767.
        EXPECT_NE(run.err.find("Cannot set the value of cell (row 2, column 2): the text has "
                               "40,000 characters and a cell holds at most 32,767."),
                  std::string::npos)
            << run.err;
        // The cell fails after the export has begun, so this checks that no half-made workbook is
        // left under the name.
        EXPECT_FALSE(std::filesystem::exists(Path(name)));
    }
}

struct AreaOfUseCase {
    const char* name;
    const char* mapReference;
    const char* inside; // A=LON,LAT in EPSG:4326, a point the map reference is meant for
    const char* point;  // the point tried, named by one letter
    // Picks what the test expects: Inside gives no message, Outside the same success with a
    // warning, and Unprojectable a failed run.
    enum { Inside, Outside, Unprojectable } where;
    bool northingFirst = false; // as the reference declares its axes, and cs2cs gives them
};

void PrintTo(const AreaOfUseCase& c, std::ostream* os) {
    *os << c.name;
}

class AreaOfUse : public OddData, public ::testing::WithParamInterface<AreaOfUseCase> {
public:
    // cs2cs's easting and northing of the point, or nothing when it cannot project it.
    std::vector<std::string> Cs2cs(const std::string& lonLat) {
        // Splits at the comma: "10,45" gives longitude 10 and latitude 45.
        const std::string lon = lonLat.substr(0, lonLat.find(','));
        const std::string lat = lonLat.substr(lonLat.find(',') + 1);
        // Latitude goes first because EPSG:4326 declares its axes in that order and cs2cs follows
        // it.
        WriteFile(Path("point.txt"), lat + " " + lon + "\n");
        const Outcome run =
            Shell("cs2cs -f %.17g EPSG:4326 " + std::string(GetParam().mapReference) + " " +
                      Quote(Path("point.txt")),
                  Path("cs2cs.txt"));
        std::istringstream fields(run.out);
        std::string x, y;
        fields >> x >> y;
        // Puts the easting first in either case, to match the export's X and Y. For a point it
        // cannot project, cs2cs prints an asterisk in place of a number, and that comes back as
        // the first item.
        return GetParam().northingFirst ? std::vector<std::string>{y, x}
                                        : std::vector<std::string>{x, y};
    }
};

// The area of use is advice: PROJ projects what lies outside it, and so do cs2cs, ogr2ogr and
// the export; only what PROJ cannot project fails, naming the feature.
TEST_P(AreaOfUse, IsAdviceAndOnlyWhatPROJCannotProjectFails) {
    const std::string data = Make("points", "pts.gpkg", {GetParam().inside, GetParam().point});
    // "B=10,85" gives the name "B"; substr(2) further down gives the coordinates "10,85".
    const std::string name = std::string(GetParam().point).substr(0, 1);
    const Outcome run = Run({data, "-o", Path("pts.txt"), "--srs", GetParam().mapReference, "--id",
                             "code", "--vertices", "-q"});
    // Kept in GoogleTest's report for both outcomes, so it is recorded before the branch.
    RecordProperty("exit_status", run.status);
    RecordProperty("stderr", run.err);
    if (GetParam().where == AreaOfUseCase::Unprojectable) {
        EXPECT_TRUE(EndedWith(run, {1}));
        EXPECT_NE(run.err.find("Feature with ID '" + name +
                               "' of layer 'pts': Cannot project the vertex at index 0"),
                  std::string::npos)
            << run.err;
        // The independent check: the failure must come from the projection itself and not from the
        // export alone.
        EXPECT_EQ(Cs2cs(std::string(GetParam().point).substr(2))[0], "*") << "cs2cs fails too";
        return;
    }
    ASSERT_TRUE(EndedWith(run, {0}));
    const auto lines = Lines(ReadFile(Path("pts.txt")));
    ASSERT_EQ(lines.size(), 3u);
    const auto expected = Cs2cs(std::string(GetParam().point).substr(2));
    // Field 0 is the identifier and fields 1 and 2 are X and Y, the ones compared below.
    ASSERT_EQ(lines[2].size(), 5u);
    for (size_t i = 0; i < 2; ++i) {
        const double ours = std::stod(lines[2][1 + i]);
        const double theirs = std::stod(expected[i]);
        // Relative, but never tighter than 1e-9: a coordinate of 1,000,000 may differ by 0.001,
        // and one near 0 by 1e-9.
        EXPECT_NEAR(ours, theirs, 1e-9 * std::max(1.0, std::abs(theirs))) << i;
    }
    if (GetParam().where == AreaOfUseCase::Inside) {
        EXPECT_EQ(run.err, "");
    } else {
        // The count is 1 because the other point lies inside; a higher one would mean that it was
        // wrongly counted.
        EXPECT_NE(run.err.find("tarnwick2xl: warning: 1 vertex of 1 feature lies outside the area "
                               "of use of '"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("the first: feature with ID '" + name + "' of layer 'pts'\n"),
                  std::string::npos)
            << run.err;
        // One line break means one warning, however it is worded.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

// The pairs near a border matter most: in EPSG:3857 latitude 85 is inside and 89.9 outside, and
// longitude 190 counts as inside, being the same meridian as -170. The closing true marks
// EPSG:3035, which declares northing first. The only failing case lies 85 degrees from its zone's
// central meridian, on the equator.
INSTANTIATE_TEST_SUITE_P(
    Cases, AreaOfUse,
    ::testing::Values(AreaOfUseCase{"MercatorNearThePole", "EPSG:3857", "A=10,45",
                                    "B=10,89.9999999", AreaOfUseCase::Outside},
                      AreaOfUseCase{"MercatorAtThePole", "EPSG:3857", "A=10,45", "C=10,90",
                                    AreaOfUseCase::Outside},
                      AreaOfUseCase{"MercatorAtTheSouthPole", "EPSG:3857", "A=10,45", "D=-60,-90",
                                    AreaOfUseCase::Outside},
                      AreaOfUseCase{"UtmZoneOnTheFarSide", "EPSG:32601", "A=-177,50", "E=10,45",
                                    AreaOfUseCase::Outside},
                      AreaOfUseCase{"UtmZoneOppositeItsMeridian", "EPSG:32633", "A=15,50",
                                    "F=100,0", AreaOfUseCase::Unprojectable},
                      AreaOfUseCase{"LambertFranceInChina", "EPSG:2154", "A=2,47", "G=120,45",
                                    AreaOfUseCase::Outside},
                      AreaOfUseCase{"PolarStereographicAtTheOtherPole", "EPSG:3031", "A=0,-75",
                                    "H=0,89", AreaOfUseCase::Outside},
                      AreaOfUseCase{"LambertEuropeInFiji", "EPSG:3035", "A=10,50", "I=178.5,-17.8",
                                    AreaOfUseCase::Outside, true},
                      AreaOfUseCase{"LambertEuropeInEasternRussia", "EPSG:3035", "A=10,50",
                                    "J=170,65", AreaOfUseCase::Outside, true},
                      AreaOfUseCase{"MercatorAtItsEdge", "EPSG:3857", "A=10,45", "B=10,85",
                                    AreaOfUseCase::Inside},
                      AreaOfUseCase{"MercatorPastItsEdge", "EPSG:3857", "A=10,45", "B=10,89.9",
                                    AreaOfUseCase::Outside},
                      AreaOfUseCase{"MercatorPastTheAntimeridian", "EPSG:3857", "A=10,45",
                                    "B=190,45", AreaOfUseCase::Inside},
                      AreaOfUseCase{"UtmZone33WestOfItsStrip", "EPSG:25833", "A=15,60", "B=5,60",
                                    AreaOfUseCase::Outside},
                      AreaOfUseCase{"UtmNorthZoneSouthOfTheEquator", "EPSG:32637", "A=39,10",
                                    "B=38,-4", AreaOfUseCase::Outside},
                      AreaOfUseCase{"UtmNearThePole", "EPSG:32633", "A=15,50", "B=10,89",
                                    AreaOfUseCase::Outside}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace tarnwick::reliability
