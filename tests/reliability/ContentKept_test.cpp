// What the source holds reaches the file as it is, end to end through the command-line host and
// judged by the independent readers: identifiers that look like numbers stay texts on every
// workbook row; every field keeps its value under an attribute name of its own in XML; a real
// attribute named FID is exported, and so are the object IDs, under a name apart; a layer the
// older workbook format cannot hold fails as soon as its rows pass the format's last, or before
// its first feature when its columns are too many.

#include "EndToEnd.h"

#include <algorithm>
#include <filesystem>

namespace tarnwick::reliability {
namespace {

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Parcel codes a spreadsheet would read as numbers, each on a line of three vertices.
const char* kParcels = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"code":"007"},
 "geometry":{"type":"LineString","coordinates":[[0,0],[1,0],[2,0]]}},
{"type":"Feature","properties":{"code":"01001"},
 "geometry":{"type":"LineString","coordinates":[[0,1],[1,1],[2,1]]}},
{"type":"Feature","properties":{"code":"1E5"},
 "geometry":{"type":"LineString","coordinates":[[0,2],[1,2],[2,2]]}}]})";

const char* kCodes[] = {"007", "01001", "1E5"};

class IdentifiersOnVertexRows : public EndToEnd,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(IdentifiersOnVertexRows, StayTheTextsTheLayerStores) {
    const std::string data = FromGeoJson("parcels.gpkg", kParcels, "parcels");
    const std::string target = Path(std::string("parcels.") + GetParam());
    const Outcome run = Run({data, "-o", target, "--id", "code", "--vertices", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));

    const auto read = ReadBack(GetParam(), target);
    const auto shown = ReadBack("libreoffice", target);
    for (int feature = 0; feature < 3; ++feature) {
        for (int vertex = 0; vertex < 3; ++vertex) {
            const std::string cell = std::to_string(2 + feature * 3 + vertex) + "\t1\t";
            EXPECT_TRUE(Holds(read, cell + TextValue(kCodes[feature]))) << cell;
            EXPECT_TRUE(Holds(shown, cell + TextValue(kCodes[feature]))) << "LibreOffice " << cell;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, IdentifiersOnVertexRows, ::testing::Values("xls", "xlsx"),
                         [](const auto& param) { return std::string(param.param); });

// Every attribute of the first element, as "NAME<TAB>VALUE" with the names decoded; the file
// must be well-formed to both readers.
std::vector<std::string> FirstElement(EndToEnd& test, const std::string& path) {
    const Outcome lint = Shell("xmllint --noout " + Quote(path), test.Path("lint.txt"));
    EXPECT_TRUE(EndedWith(lint, {0})) << ReadFile(path);
    std::vector<std::string> attributes;
    for (const std::string& line : test.ReadBack("xml", path)) {
        if (line.rfind("0\t", 0) == 0) {
            attributes.push_back(line.substr(2));
        }
    }
    return attributes;
}

std::string Attribute(const std::string& name, const std::string& value) {
    return TextValue(name) + "\t" + TextValue(value);
}

class XmlAttributeNames : public EndToEnd {};

// Properties named like the element's own attributes, like each other once escaped ("" and "_"),
// and like the names XML reserves; a GeoJSON "id" is the everyday one.
TEST_F(XmlAttributeNames, AreUniqueSoEveryFieldKeepsItsValue) {
    const std::string data = FromGeoJson("lakes.gpkg", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"id":"p1","Area":"a","Perimeter":"p","CentroidX":"x",
 "CentroidY":"y","Lng":"lng","Lat":"lat","PointZ":"z","PointM":"m","":"empty","_":"under",
 "xmlns":"ns","XMLdata":"d"},
 "geometry":{"type":"Polygon","coordinates":[[[0,0],[2,0],[2,2],[0,0]]]}}]})",
                                         "lakes");
    const std::string target = Path("lakes.xml");
    const Outcome run = Run({data, "-o", target, "--area", "--perimeter", "--centroid",
                             "--vertices", "--all-fields", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    const auto attributes = FirstElement(*this, target);
    ASSERT_EQ(attributes.size(), 5u + 1 + 13) << "id, the measures, fid and the properties";
    EXPECT_TRUE(Holds(attributes, Attribute("id", "1")));
    EXPECT_TRUE(Holds(attributes, Attribute("Area", "2")));
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"id", "p1"},
             {"Area", "a"},
             {"Perimeter", "p"},
             {"CentroidX", "x"},
             {"CentroidY", "y"},
             {"Lng", "lng"},
             {"Lat", "lat"},
             {"PointZ", "z"},
             {"PointM", "m"},
             {"_", "empty"}, // an empty name is written "_"
             {"_", "under"},
             {"xmlns", "ns"},
             {"XMLdata", "d"}}) {
        EXPECT_TRUE(Holds(attributes, Attribute(name, value))) << name << "=" << value;
    }
    // Renamed only where the polygon's element has the name itself; its vertices' coordinates
    // stand on lines of their own.
    const std::string written = ReadFile(target);
    for (const char* attribute : {" _x0069_d=\"p1\"", " _x0041_rea=\"a\"", " _x0078_mlns=\"ns\"",
                                  " Lng=\"lng\"", " PointM=\"m\"", " XMLdata=\"d\""}) {
        EXPECT_NE(written.find(attribute), std::string::npos) << attribute;
    }
}

// Two DBF columns without a name: two fields of one name, each with its own value.
TEST_F(XmlAttributeNames, FieldsOfOneNameEachKeepTheirOwnValue) {
    const std::string shapefile =
        FromGeoJson("pipes.shp", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"A":"first","B":"second"},
 "geometry":{"type":"LineString","coordinates":[[0,0],[1,1]]}}]})",
                    "pipes");
    Python("import sys\n"
           "with open(sys.argv[1], 'r+b') as dbf:\n"
           "    for column in range(2):\n"
           "        dbf.seek(32 + 32 * column)\n"
           "        dbf.write(bytes(11))\n",
           {Path("pipes.dbf")});
    const std::string target = Path("pipes.xml");
    Outcome run = Run({shapefile, "-o", target, "--all-fields", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    const auto attributes = FirstElement(*this, target);
    EXPECT_TRUE(Holds(attributes, Attribute("_", "first")));
    EXPECT_TRUE(Holds(attributes, Attribute("_", "second")));

    run = Run({shapefile, "-o", Path("pipes.txt"), "--all-fields", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    EXPECT_EQ(ReadFile(Path("pipes.txt")), "ID\tFID\t\t\r\n0\t0\tfirst\tsecond\r\n");
}

// A shapefile's DBF with a column FID of its own, and the object ID field the map adds.
class FidAttribute : public EndToEnd {
public:
    std::string Wells() {
        return FromGeoJson("wells.shp", R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"FID":77,"fid_1":"x"},"geometry":{"type":"Point","coordinates":[5,45]}},
{"type":"Feature","properties":{"FID":88,"fid_1":"y"},"geometry":{"type":"Point","coordinates":[6,46]}}]})",
                           "wells");
    }
};

TEST_F(FidAttribute, IsExportedAndTheObjectIdsUnderANameNoAttributeHas) {
    const std::string data = Wells();
    Outcome run = Run({data, "-o", Path("fid.txt"), "--id", "FID", "--field", "FID", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    EXPECT_EQ(ReadFile(Path("fid.txt")), "ID\tFID\r\n77\t77\r\n88\t88\r\n");

    run = Run({data, "--list"});
    ASSERT_TRUE(EndedWith(run, {0}));
    EXPECT_NE(run.out.find("    FID_2 (object ID"), std::string::npos) << run.out;

    run = Run({data, "-o", Path("all.txt"), "--all-fields", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    EXPECT_EQ(ReadFile(Path("all.txt")), "ID\tFID_2\tFID\tfid_1\r\n0\t0\t77\tx\r\n1\t1\t88\ty\r\n");
}

// A shapefile without a DBF of 1,100,000 points, or of one line of as many vertices: more rows
// than either workbook format holds. Written directly, as GDAL's tools take a while for as many.
const char* kMakeBigShapefile = R"(import struct, sys
kind, count, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
if kind == "points":
    records = [struct.pack("<idd", 1, 5.0, 45.0)] * count
else:
    records = [struct.pack("<i4diii", 3, 5, 45, 6, 46, 1, count, 0) +
               struct.pack("<dd", 5.5, 45.5) * count]
body, index, offset = [], [], 50
for number, content in enumerate(records, start=1):
    words = len(content) // 2
    body += [struct.pack(">ii", number, words), content]
    index.append(struct.pack(">ii", offset, words))
    offset += 4 + words
def header(words):
    return (struct.pack(">i", 9994) + bytes(20) + struct.pack(">i", words) +
            struct.pack("<ii", 1000, 1 if kind == "points" else 3) +
            struct.pack("<4d", 5, 45, 6, 46) + bytes(32))
with open(path + ".shp", "wb") as shp:
    shp.write(header(offset) + b"".join(body))
with open(path + ".shx", "wb") as shx:
    shx.write(header(50 + 4 * len(records)) + b"".join(index))
)";

struct TooManyRowsCase {
    const char* name;
    const char* kind;
    std::vector<std::string> options;
};

void PrintTo(const TooManyRowsCase& c, std::ostream* os) {
    *os << c.name;
}

class TooManyRowsForXls : public EndToEnd, public ::testing::WithParamInterface<TooManyRowsCase> {};

TEST_P(TooManyRowsForXls, FailsWithTheFormatsLimitAndTheRowsTheLayerNeeds) {
    const std::string data = Path(std::string(GetParam().kind) + ".shp");
    Python(kMakeBigShapefile, {GetParam().kind, "1100000", Path(GetParam().kind)});
    std::vector<std::string> arguments{data, "-o", Path("big.xls"), "-q"};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    const Outcome run = Run(arguments);
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_NE(run.err.find("export failed: Cannot save '" + Path("big.xls") +
                           "': the layer needs 1,100,001 rows, more than the 65,536 rows the .xls "
                           "format holds; the .xlsx format holds 1,048,576.\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(Path("big.xls")));
}

INSTANTIATE_TEST_SUITE_P(Layers, TooManyRowsForXls,
                         ::testing::Values(TooManyRowsCase{"Features", "points", {}},
                                           TooManyRowsCase{
                                               "VerticesOfOneFeature", "line", {"--vertices"}}),
                         [](const auto& param) { return std::string(param.param.name); });

// 300 fields, and a second row whose geometry text is cut: a run that read its features before
// finding the columns too many would fail there instead.
std::string WideLayer(EndToEnd& test) {
    std::string header = "WKT";
    std::string row = "\"POINT (5 45)\"";
    for (int i = 1; i <= 300; ++i) {
        header += ",f" + std::to_string(i);
        row += "," + std::to_string(i);
    }
    const std::string path = test.Path("wide.csv");
    WriteFile(path,
              header + "\n" + row + "\n\"POLYGON ((5 45, 6\"" + row.substr(row.find(',')) + "\n");
    return path;
}

TEST_F(EndToEnd, TooManyColumnsForXlsFailBeforeTheFirstFeatureAndXlsxHoldsThem) {
    const std::string data = WideLayer(*this);
    const Outcome run = Run({data, "-o", Path("wide.xls"), "--all-fields", "-q"});
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_NE(run.err.find("export failed: Cannot save '" + Path("wide.xls") +
                           "': the layer needs 303 columns, more than the 256 columns the .xls "
                           "format holds; the .xlsx format holds 16,384.\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(Path("wide.xls")));

    // The same columns fit .xlsx: there the run reaches the cut row, and fails naming it.
    const Outcome wide = Run({data, "-o", Path("wide.xlsx"), "--all-fields", "-q"});
    EXPECT_TRUE(EndedWith(wide, {1}));
    EXPECT_NE(wide.err.find("is not a whole geometry"), std::string::npos) << wide.err;
}

} // namespace
} // namespace tarnwick::reliability
