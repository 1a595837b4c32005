// Damaged datasets through the command-line host: each run ends by itself, in status 1 (the export
// failed) or 2 (the dataset cannot be opened), with a message on standard error that names the
// dataset; never in a crash, a hang or a file reported as written.

#include "EndToEnd.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace tarnwick::reliability {
namespace {

namespace fs = std::filesystem;

// Three lines of 3, 2 and 4 vertices. The cases below rely on this order and on the count of
// three: they patch the second record by its offset and cut the third one at the end of the file.
const char* kRoads = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"n":1,"name":"High Street"},
 "geometry":{"type":"LineString","coordinates":[[0,0],[1,1],[2,0]]}},
{"type":"Feature","properties":{"n":2,"name":"Mill Lane"},
 "geometry":{"type":"LineString","coordinates":[[3,3],[4,4]]}},
{"type":"Feature","properties":{"n":3,"name":"Church Road"},
 "geometry":{"type":"LineString","coordinates":[[5,5],[6,6],[7,7],[8,8]]}}]})";

// Bytes of a record area overwritten by a fixed pattern: no digits where numbers belong.
void Overwrite(const std::string& path, std::uintmax_t from, std::uintmax_t to) {
    // Opening with in as well as out keeps the existing bytes; out alone would empty the file
    // first.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(from));
    // The range is half open, so the byte at the end position stays. Each value depends on its
    // position alone, which makes the damage the same on every run: position 1 gives 0x80 + 37 =
    // 0xA5, position 4 gives 0x80 + 148 % 127 = 0x95. The results lie between 0x80 and 0xFE,
    // outside ASCII.
    for (std::uintmax_t i = from; i < to; ++i) {
        file.put(static_cast<char>(0x80 + (i * 37) % 0x7F));
    }
}

// Replaces four bytes in place, in the byte order the field has in its format, as shapefile
// headers mix both. 0x7FFFFFF0 is written 7F FF FF F0 when big-endian, and 1 is written 01 00 00
// 00 when little-endian. The file keeps its length as long as the four bytes lie inside it.
void PutInt32(const std::string& path, std::streamoff at, uint32_t value, bool bigEndian) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(at);
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        file.put(static_cast<char>((value >> shift) & 0xFF));
    }
}

// Makes whole datasets for the tests to damage afterwards. The damage cases get this fixture as an
// argument, so their files are made through the running test's own Path.
class DamagedData : public EndToEnd {
public:
    // Returns the path of the .shp, the one handed to the tool; the .shx and .dbf written beside
    // it are reached through Path with the same base name.
    std::string Shapefile(const std::string& name = "roads") {
        return FromGeoJson(name + ".shp", kRoads, name);
    }
    // The table is named roads and its geometry column geom, which the SQL of the corrupting cases
    // relies on.
    std::string GeoPackage() { return FromGeoJson("roads.gpkg", kRoads, "roads"); }
    // Runs SQL in the sqlite3 shell and returns what it printed, so that one query can generate
    // the statements of the next.
    std::string Sqlite(const std::string& database, const std::string& sql) {
        const Outcome ran =
            Shell("sqlite3 " + Quote(database) + " " + Quote(sql), Path("sqlite.txt"));
        // EXPECT rather than ASSERT, because a fatal assertion can stand only in a function that
        // returns void.
        EXPECT_EQ(ran.status, 0) << ran.err;
        return ran.out;
    }
};

struct DamageCase {
    // The generator at the end of the instantiation makes this the test's name, so it has to be
    // unique in the table and made of letters, digits or underscores.
    const char* name;
    // Makes the damaged dataset and gives the path to hand the tool.
    std::function<std::string(DamagedData&)> make;
    // Appended to the arguments that every case shares.
    std::vector<std::string> options;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one DamagedData already inherits.
class Damage : public DamagedData, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(Damage, EndsInAFailureThatNamesTheDataset) {
    // The damage is done before the run, and the returned path serves twice: as the tool's input
    // and as the text its error message must contain.
    const std::string dataset = GetParam().make(*this);
    std::vector<std::string> arguments{dataset, "-o", Path("out.txt"), "-q"};
    arguments.insert(arguments.end(), GetParam().options.begin(), GetParam().options.end());
    const Outcome run = Run(arguments);
    // The status and message go into the test report as properties, so what GDAL and the tool said
    // can be read there for passing cases too.
    RecordProperty("exit_status", run.status);
    RecordProperty("stderr", run.err);
    // Either failure status is accepted, since GDAL may notice the damage when it opens the
    // dataset or later, when it reads a record.
    EXPECT_TRUE(EndedWith(run, {1, 2}));
    EXPECT_NE(run.err.find(dataset), std::string::npos) << run.err;
    // With -q a failed run has nothing to say on standard output, so any text here would be a
    // claim it should not make.
    EXPECT_EQ(run.out, "");
}

// Asks for attributes, vertices and lengths together, so the run has to read both the attribute
// table and the shapes and meets the damage in whichever of them it sits.
const std::vector<std::string> kEverything{"--all-fields", "--vertices", "--perimeter"};

INSTANTIATE_TEST_SUITE_P(
    Datasets, Damage,
    ::testing::Values(
        DamageCase{"ShpTruncatedInARecord",
                   [](DamagedData& test) {
                       const std::string shp = test.Shapefile();
                       // The last vertex takes 16 bytes, so 20 cut into the third record, while
                       // the .shx still lists it at full length.
                       fs::resize_file(shp, fs::file_size(shp) - 20);
                       return shp;
                   },
                   kEverything},
        DamageCase{"ShpTruncatedInItsHeader",
                   [](DamagedData& test) {
                       const std::string shp = test.Shapefile();
                       // A .shp header is 100 bytes long, so 60 end inside it and no record is
                       // left.
                       fs::resize_file(shp, 60);
                       return shp;
                   },
                   kEverything},
        DamageCase{"ShxOfAnotherShapefile",
                   [](DamagedData& test) {
                       const std::string shp = test.Shapefile();
                       // The other shapefile has a single point, so its index has one entry and
                       // describes a record of another size and type than the three lines in
                       // roads.shp.
                       test.FromGeoJson("other.shp",
                                        R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"n":9},"geometry":{"type":"Point","coordinates":[5,45]}}]})",
                                        "other");
                       // Without overwrite_existing the copy would throw, as roads.shx is already
                       // there.
                       fs::copy_file(test.Path("other.shx"), test.Path("roads.shx"),
                                     fs::copy_options::overwrite_existing);
                       return shp;
                   },
                   kEverything},
        DamageCase{"ShxOffsetsPastTheEndOfTheShp",
                   [](DamagedData& test) {
                       // Byte 108 is the 100-byte .shx header plus the 8-byte entry of the first
                       // record. The value counts 16-bit words, so 0x7FFFFFF0 stands for
                       // 4,294,967,264 bytes, far past the end of this small file.
                       const std::string shp = test.Shapefile();
                       // The second record's offset, in 16-bit words, big-endian.
                       PutInt32(test.Path("roads.shx"), 108, 0x7FFFFFF0u, true);
                       return shp;
                   },
                   kEverything},
        DamageCase{"ShxClaimingAHugeShpFile",
                   [](DamagedData& test) {
                       const std::string shp = test.Shapefile();
                       // Byte 24 of both headers holds the file's length in 16-bit words,
                       // big-endian. Both get the same false value, so the two headers agree with
                       // each other and only the real size of the .shp contradicts them.
                       PutInt32(test.Path("roads.shx"), 24, 0x7FFFFFF0u, true);
                       PutInt32(shp, 24, 0x7FFFFFF0u, true);
                       return shp;
                   },
                   kEverything},
        DamageCase{"DbfWithGarbageRecords",
                   [](DamagedData& test) {
                       const std::string shp = test.Shapefile();
                       const std::string dbf = test.Path("roads.dbf");
                       const std::string bytes = ReadFile(dbf);
                       // Bytes 8 and 9 of a DBF hold the header's length, low byte first, and the
                       // records start right after it. With two columns it is 32 + 2 * 32 + 1 =
                       // 97. The casts to unsigned char keep a byte of 0x80 or more from being
                       // widened to a negative number.
                       const auto header = static_cast<unsigned char>(bytes[8]) |
                                           static_cast<unsigned char>(bytes[9]) << 8;
                       // The last byte of the file, where a DBF has its end mark, is left as it
                       // is; all before it back to the header is overwritten, the records'
                       // deletion flags included.
                       Overwrite(dbf, header, bytes.size() - 1);
                       return shp;
                   },
                   kEverything},
        DamageCase{"DbfClaimingFewerRecordsThanTheShpHolds",
                   [](DamagedData& test) {
                       const std::string shp = test.Shapefile();
                       // Byte 4 holds the record count, little-endian. It now says 1 while the
                       // .shp has three shapes, so two of them have no attributes to go with.
                       PutInt32(test.Path("roads.dbf"), 4, 1, false);
                       return shp;
                   },
                   kEverything},
        DamageCase{"DbfCutShort",
                   [](DamagedData& test) {
                       const std::string shp = test.Shapefile();
                       const std::string dbf = test.Path("roads.dbf");
                       // The header still counts three records, but the last 60 bytes of their
                       // data are gone.
                       fs::resize_file(dbf, fs::file_size(dbf) - 60);
                       return shp;
                   },
                   kEverything},
        DamageCase{"DbfCutInsideItsHeader",
                   [](DamagedData& test) {
                       // Inside the field descriptors: GDAL drops every attribute column.
                       const std::string shp = test.Shapefile();
                       // The fixed part of the header takes 32 bytes and each field descriptor 32
                       // more, so 50 ends 18 bytes into the first descriptor.
                       fs::resize_file(test.Path("roads.dbf"), 50);
                       return shp;
                   },
                   kEverything},
        DamageCase{"CsvCutInItsLastRow",
                   [](DamagedData& test) {
                       const std::string path = test.Path("roads.csv");
                       // The first two rows are whole. The third stops inside its quoted geometry:
                       // no closing quote, no second ordinate for the last point, and no name
                       // column.
                       WriteFile(path, "WKT,name\n\"LINESTRING (0 0,1 1,2 0)\",High Street\n"
                                       "\"LINESTRING (3 3,4 4)\",Mill Lane\n"
                                       "\"LINESTRING (5 5,6 6,7");
                       return path;
                   },
                   kEverything},
        DamageCase{"GeoPackageWithCorruptGeometryBlobs",
                   [](DamagedData& test) {
                       const std::string gpkg = test.GeoPackage();
                       // The spatial index's triggers call functions only GDAL has.
                       const std::string drops = test.Sqlite(
                           gpkg, "SELECT 'DROP TRIGGER \"' || name || '\";' FROM sqlite_master "
                                 "WHERE type = 'trigger'");
                       // The random bytes differ for each row and each run, so the test can rely
                       // on the failure and the dataset's name but not on a particular message.
                       test.Sqlite(gpkg, drops + "UPDATE roads SET geom = randomblob(40);");
                       return gpkg;
                   },
                   kEverything},
        DamageCase{"GeoPackageThatIsNotADatabase",
                   [](DamagedData& test) {
                       const std::string gpkg = test.GeoPackage();
                       // The first 4096 bytes include the signature by which SQLite knows its
                       // files; the extension still says GeoPackage.
                       Overwrite(gpkg, 0, 4096);
                       return gpkg;
                   },
                   kEverything},
        DamageCase{"GeoJsonCutShort",
                   [](DamagedData& test) {
                       const std::string path = test.Path("cut.geojson");
                       const std::string text = kRoads;
                       // Half the text ends inside the second feature: the first one is complete,
                       // but the array and the collection are never closed.
                       WriteFile(path, text.substr(0, text.size() / 2));
                       return path;
                   },
                   kEverything},
        DamageCase{"GeoJsonWithCoordinatesThatAreNotNumbers",
                   [](DamagedData& test) {
                       const std::string path = test.Path("words.geojson");
                       // The text is valid JSON, so the parser accepts it; the fault lies in
                       // coordinates being a string where an array belongs.
                       WriteFile(path, R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"n":1},"geometry":{"type":"LineString","coordinates":"east"}}]})");
                       return path;
                   },
                   kEverything},
        DamageCase{"EmptyGeoJsonFile",
                   [](DamagedData& test) {
                       WriteFile(test.Path("empty.geojson"), "");
                       return test.Path("empty.geojson");
                   },
                   {}},
        DamageCase{"EmptyShpFile",
                   [](DamagedData& test) {
                       WriteFile(test.Path("empty.shp"), "");
                       return test.Path("empty.shp");
                   },
                   {}},
        DamageCase{"EmptyGeoPackageFile",
                   [](DamagedData& test) {
                       WriteFile(test.Path("empty.gpkg"), "");
                       return test.Path("empty.gpkg");
                   },
                   {}},
        DamageCase{"FolderGivenAsADataset",
                   [](DamagedData& test) {
                       fs::create_directory(test.Path("folder"));
                       // The folder gets a file, so it is a folder without GIS data rather than an
                       // empty one.
                       WriteFile(test.Path("folder/notes.txt"), "not GIS data\n");
                       return test.Path("folder");
                   },
                   {}},
        DamageCase{"GeoJsonWithNoFeatures",
                   [](DamagedData& test) {
                       // Nothing is malformed here, but there is nothing to export either, and
                       // that has to end as a failure too.
                       WriteFile(test.Path("none.geojson"),
                                 R"({"type":"FeatureCollection","features":[]})");
                       return test.Path("none.geojson");
                   },
                   {}},
        DamageCase{"GeoPackageWithoutTables",
                   [](DamagedData& test) {
                       // GDAL creates a valid database with the GeoPackage's own tables and no
                       // layer in it. UseExceptions turns a failure of this preparation into a
                       // Python error instead of a silent None.
                       test.Python("from osgeo import ogr\nogr.UseExceptions()\n"
                                   "ogr.GetDriverByName('GPKG').CreateDataSource(" +
                                   Quote(test.Path("bare.gpkg")) + ")\n");
                       return test.Path("bare.gpkg");
                   },
                   {}},
        DamageCase{"GeoPackageWithAnAttributeTableOnly",
                   [](DamagedData& test) {
                       // The wkbNone type gives the table no geometry column. It holds one row, so
                       // what the dataset lacks is a spatial layer and not data.
                       test.Python(
                           "from osgeo import ogr\nogr.UseExceptions()\n"
                           "ds = ogr.GetDriverByName('GPKG').CreateDataSource(" +
                           Quote(test.Path("table.gpkg")) +
                           ")\n"
                           "layer = ds.CreateLayer('owners', geom_type=ogr.wkbNone)\n"
                           "layer.CreateField(ogr.FieldDefn('name', ogr.OFTString))\n"
                           "f = ogr.Feature(layer.GetLayerDefn()); f.SetField('name', 'x')\n"
                           "layer.CreateFeature(f)\n");
                       return test.Path("table.gpkg");
                   },
                   {}}),
    [](const auto& param) { return std::string(param.param.name); });

// Three features of one kind in a GeoJSON layer named "shapes"; the second's geometry is given.
std::string ShapesWithASecond(const std::string& second, const std::string& kind = "Polygon") {
    // The two sound neighbours take the kind of the damaged feature, so the layer holds one kind
    // of geometry and the damage is its one irregularity. Any kind other than Polygon or
    // LineString gives points.
    const std::string good =
        kind == "Polygon"      ? R"({"type":"Polygon","coordinates":[[[0,0],[1,0],[1,1],[0,0]]]})"
        : kind == "LineString" ? R"({"type":"LineString","coordinates":[[0,0],[1,1]]})"
                               : R"({"type":"Point","coordinates":[1,2]})";
    std::string text = R"({"type":"FeatureCollection","features":[)";
    // The features carry n = 0, 1 and 2 and no id of their own, so GDAL numbers them from 0 as
    // well: the damaged one is feature 1 in the messages and n = 1 in the filters.
    for (int n = 0; n < 3; ++n) {
        text += std::string(n > 0 ? "," : "") + R"({"type":"Feature","properties":{"n":)" +
                std::to_string(n) + R"(},"geometry":)" + (n == 1 ? second : good) + "}";
    }
    return text + "]}";
}

// Stricter than DamageCase: these datasets open normally and have one bad shape, so the message
// has to name the very feature and pass on GDAL's reason.
struct ShapeDamageCase {
    const char* name;
    std::function<std::string(DamagedData&)> make;
    std::string feature; // how the message names the feature, before "of '<dataset>'"
    std::string words;   // what GDAL said of it
};

void PrintTo(const ShapeDamageCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeDamage : public DamagedData, public ::testing::WithParamInterface<ShapeDamageCase> {};

// A shape GDAL could not read would be exported as no shape (Area 0, no vertex) or as part of
// itself, with exit 0: the export fails at that feature instead, and the earlier file stays.
TEST_P(ShapeDamage, FailsNamingTheFeatureAndKeepsTheEarlierOutput) {
    const std::string dataset = GetParam().make(*this);
    const std::string output = Path("out.txt");
    // An output of an earlier run, which --force allows the tool to replace. The failing export
    // must not use that permission.
    WriteFile(output, "earlier\r\n");
    // Area, perimeter and vertices all need the shape itself, so a shape that was lost or cut
    // could not go unnoticed here.
    const Outcome run = Run({dataset, "-o", output, "--force", "--area", "--perimeter",
                             "--vertices", "--all-fields", "-q"});
    // Status 1 alone is right: the dataset opens, and the export fails on a feature.
    EXPECT_TRUE(EndedWith(run, {1}));
    // Joined, the expected text reads like feature 1 of layer 'shapes' of '/path/shapes.geojson',
    // in one piece.
    EXPECT_NE(run.err.find(GetParam().feature + " of '" + dataset + "'"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(GetParam().words), std::string::npos) << run.err;
    // Comparing the whole content rules out a file that was emptied or partly rewritten as well as
    // one that was deleted.
    EXPECT_EQ(ReadFile(output), "earlier\r\n");
}

std::string GeoJson(DamagedData& test, const std::string& text) {
    // GDAL names the layer after the file, as the text has no name member; the expected messages
    // say 'shapes' for that reason.
    const std::string path = test.Path("shapes.geojson");
    WriteFile(path, text);
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeDamage,
    ::testing::Values(
        ShapeDamageCase{"ShpRecordOfADamagedShapeType",
                        [](DamagedData& test) {
                            const std::string shp = test.Shapefile();
                            // The second record's offset in the .shx (16-bit words, big-endian);
                            // its shape type follows the record's 8-byte header, little-endian.
                            const std::string shx = ReadFile(test.Path("roads.shx"));
                            // The offset is read from the index that GDAL wrote. The first road's
                            // record takes 8 + 48 + 3 * 16 = 104 bytes after the 100-byte header,
                            // so the second starts at byte 204, stored as 102 words; its shape
                            // type is then at 102 * 2 + 8 = 212.
                            uint32_t words = 0;
                            for (int i = 0; i < 4; ++i) {
                                words = words << 8 | static_cast<unsigned char>(shx[108 + i]);
                            }
                            // The shapefile format has no shape type 99. The record's length and
                            // the index stay right, so the neighbouring records can still be read.
                            PutInt32(shp, static_cast<std::streamoff>(words) * 2 + 8, 99, false);
                            return shp;
                        },
                        "feature 1 of layer 'roads'", "Unsupported shape type"},
        ShapeDamageCase{"GeoJsonPositionOfOneNumber",
                        [](DamagedData& test) {
                            // The second position has one number where at least two are needed;
                            // the ring is otherwise closed and long enough.
                            return GeoJson(test,
                                           ShapesWithASecond(R"({"type":"Polygon","coordinates":)"
                                                             R"([[[0,0],[1],[1,1],[0,0]]]})"));
                        },
                        "feature 1 of layer 'shapes'", "Invalid coord dimension"},
        ShapeDamageCase{"GeoJsonRingNestedOneLevelShort",
                        [](DamagedData& test) {
                            // The positions stand directly in coordinates, without the array for
                            // the ring, so GDAL takes each position for a ring and each number for
                            // a position.
                            return GeoJson(test,
                                           ShapesWithASecond(R"({"type":"Polygon","coordinates":)"
                                                             R"([[0,0],[1,0],[1,1],[0,0]]})"));
                        },
                        "feature 1 of layer 'shapes'", "raw point parsing failure"},
        ShapeDamageCase{"GeoJsonHoleNestedOneLevelShort",
                        [](DamagedData& test) {
                            // GDAL keeps the exterior and drops the hole.
                            return GeoJson(test,
                                           ShapesWithASecond(R"({"type":"Polygon","coordinates":)"
                                                             R"([[[0,0],[4,0],[4,4],[0,0]],)"
                                                             R"([1,1,2,1,2,2,1,1]]})"));
                        },
                        "feature 1 of layer 'shapes'", "raw point parsing failure"},
        ShapeDamageCase{"GeoJsonMultiPolygonNestedOneLevelShort",
                        [](DamagedData& test) {
                            // These coordinates would be right for a Polygon; a MultiPolygon needs
                            // one more array around them.
                            return GeoJson(
                                test, ShapesWithASecond(R"({"type":"MultiPolygon","coordinates":)"
                                                        R"([[[0,0],[1,0],[1,1],[0,0]]]})"));
                        },
                        "feature 1 of layer 'shapes'", "raw point parsing failure"},
        ShapeDamageCase{"GeoJsonOneLineOfAMultiLineStringDamaged",
                        [](DamagedData& test) {
                            // GDAL keeps the first line and drops the second.
                            return GeoJson(test,
                                           ShapesWithASecond(R"({"type":"MultiLineString",)"
                                                             R"("coordinates":[[[0,0],[1,1]],)"
                                                             R"([[2,2],[3]]]})",
                                                             "LineString"));
                        },
                        "feature 1 of layer 'shapes'", "raw point parsing failure"},
        ShapeDamageCase{"GeoJsonPositionThatIsNull",
                        [](DamagedData& test) {
                            // The null stands for one position inside the array. A null in place
                            // of the whole geometry is another matter, tested below as a feature
                            // without a shape.
                            return GeoJson(
                                test, ShapesWithASecond(
                                          R"({"type":"LineString","coordinates":[[0,0],null]})",
                                          "LineString"));
                        },
                        "feature 1 of layer 'shapes'", "got null object"},
        ShapeDamageCase{"GeoJsonPointOfOneNumber",
                        [](DamagedData& test) {
                            // The kind is Point here so that the neighbours are points too.
                            return GeoJson(
                                test, ShapesWithASecond(R"({"type":"Point","coordinates":[1]})",
                                                        "Point"));
                        },
                        "feature 1 of layer 'shapes'", "Invalid coord dimension"},
        ShapeDamageCase{"GeoJsonGeometryOfAnUnknownType",
                        [](DamagedData& test) {
                            // The coordinates are those of a sound polygon, so the misspelt type
                            // is all there is to refuse.
                            return GeoJson(test,
                                           ShapesWithASecond(R"({"type":"Polygone","coordinates":)"
                                                             R"([[[0,0],[1,0],[1,1],[0,0]]]})"));
                        },
                        "feature 1 of layer 'shapes'", "Unsupported geometry type"}),
    [](const auto& param) { return std::string(param.param.name); });

// GDAL's GeoJSON reader speaks of a damaged shape while it reads an earlier feature: a filter
// that leaves the damaged feature out exports the rest, and one that keeps it names it.
TEST_F(DamagedData, DamagedShapeOutsideTheFilterIsNoFailure) {
    const std::string dataset =
        GeoJson(*this, ShapesWithASecond(R"({"type":"Polygon","coordinates":[[[0,0],[1]]]})"));
    // The filter drops n = 1, the damaged feature. The IDs 0 and 2 in the output show that the
    // remaining features keep their own numbers.
    const Outcome left = Run({dataset, "-o", Path("out.txt"), "--where", "n <> 1", "-q"});
    ASSERT_TRUE(EndedWith(left, {0}));
    EXPECT_EQ(ReadFile(Path("out.txt")), "ID\r\n0\r\n2\r\n");
    // This filter keeps n = 1 and 2, so the damaged feature is the first one exported. The output
    // of the run before is still there, hence --force.
    const Outcome kept =
        Run({dataset, "-o", Path("out.txt"), "--force", "--where", "n >= 1", "-q"});
    EXPECT_TRUE(EndedWith(kept, {1}));
    EXPECT_NE(kept.err.find("feature 1 of layer 'shapes'"), std::string::npos) << kept.err;
}

// A GML cut short: without its schema GDAL reads the part before the cut when it opens it and
// says why it stopped; with it, GDAL reads the file only when asked to count or read. Either way
// GDAL's reason is told, in a line of its own: --list leaves no half line on standard output.
TEST_F(DamagedData, GmlCutShortGivesGdalsReason) {
    // The pass without a schema comes first, while no cut.xsd has been copied yet.
    for (const bool schema : {false, true}) {
        const std::string whole = FromGeoJson("roads.gml", kRoads, "roads", "-f GML");
        const std::string gml = Path("cut.gml");
        // The cut has to fall inside the document so that its elements stay open: substr would
        // return a file of 1300 bytes or fewer whole, and nothing would be damaged.
        WriteFile(gml, ReadFile(whole).substr(0, 1300));
        if (schema) {
            // The schema that GDAL wrote for the whole file is put beside the cut one under the
            // matching name, which is how GDAL finds it.
            fs::copy_file(Path("roads.xsd"), Path("cut.xsd"), fs::copy_options::overwrite_existing);
        } else {
            fs::remove(Path("cut.xsd"));
        }
        const Outcome listed = Run({gml, "--list"});
        EXPECT_TRUE(EndedWith(listed, {2})) << schema;
        // The test for empty comes first because back() must not be called on an empty string.
        EXPECT_TRUE(listed.out.empty() || listed.out.back() == '\n') << listed.out;
        // With the schema the dataset may open and fail only when it is read, so the export can
        // end in 1 or 2, while --list has to end in 2 both times.
        const Outcome exported = Run({gml, "-o", Path("out.txt"), "--force", "-q"});
        EXPECT_TRUE(EndedWith(exported, {1, 2})) << schema;
        for (const Outcome* run : {&listed, &exported}) {
            EXPECT_NE(run->err.find("'" + gml + "': XML parsing of GML file failed"),
                      std::string::npos)
                << schema << ": " << run->err;
            // GDAL's reason has to arrive as an expected error, not wrapped in the tool's wording
            // for unexpected ones.
            EXPECT_EQ(run->err.find("unexpected failure"), std::string::npos) << run->err;
        }
    }
}

// A shape stored as none is no damage: a shapefile's null record, GeoJSON's null geometry and
// empty coordinates are exported as features without a shape, as before.
TEST_F(DamagedData, TrueNullShapesAreExportedAsFeaturesWithoutAShape) {
    const std::string nulls = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"n":1},"geometry":{"type":"LineString","coordinates":[[0,0],[3,4]]}},
{"type":"Feature","properties":{"n":2},"geometry":null},
{"type":"Feature","properties":{"n":3},"geometry":{"type":"LineString","coordinates":[]}}]})";
    const std::string geojson = Path("nulls.geojson");
    WriteFile(geojson, nulls);
    const std::string shp = FromGeoJson("nulls.shp", nulls, "nulls");
    // One expected text serves both formats: the GeoJSON as written and the shapefile GDAL makes
    // from it. They share out.txt, so the second run needs --force.
    for (const std::string& dataset : {geojson, shp}) {
        const Outcome run =
            Run({dataset, "-o", Path("out.txt"), "--force", "--perimeter", "--all-fields", "-q"});
        ASSERT_TRUE(EndedWith(run, {0})) << dataset;
        // The line from 0,0 to 3,4 has length 5. The two features without a shape keep their rows
        // and attributes, with a perimeter of 0.
        EXPECT_EQ(ReadFile(Path("out.txt")),
                  "ID\tPerimeter\tFID\tn\r\n0\t5\t0\t1\r\n1\t0\t1\t2\r\n2\t0\t2\t3\r\n")
            << dataset;
    }
}

// GDAL takes the count of the .shp and .shx when the .dbf's header claims more: nothing is lost.
TEST_F(DamagedData, DbfClaimingMoreRecordsThanItHoldsIsExportedInFull) {
    const std::string shp = Shapefile();
    // The count becomes 16,777,215 in a table of three records, the opposite of the case above
    // that claims fewer.
    PutInt32(Path("roads.dbf"), 4, 0x00FFFFFFu, false);
    const Outcome run = Run({shp, "-o", Path("out.txt"), "--all-fields", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    EXPECT_EQ(ReadFile(Path("out.txt")), "ID\tFID\tn\tname\r\n0\t0\t1\tHigh Street\r\n"
                                         "1\t1\t2\tMill Lane\r\n2\t2\t3\tChurch Road\r\n");
}

// A damaged record ends the export: nothing says the workbook was written, and none was saved.
TEST_F(DamagedData, WorkbookOfACorruptGeoPackageIsNeitherSavedNorReportedDone) {
    const std::string gpkg = GeoPackage();
    const std::string drops = Sqlite(gpkg, "SELECT 'DROP TRIGGER \"' || name || '\";' FROM "
                                           "sqlite_master WHERE type = 'trigger'");
    // A GeoPackage numbers its rows from 1, so fid 2 is Mill Lane. Eight zero bytes lack the GP
    // mark that opens a GeoPackage geometry. The first feature stays sound, so the export has
    // already begun when it meets the damage.
    Sqlite(gpkg, drops + "UPDATE roads SET geom = zeroblob(8) WHERE fid = 2;");
    for (const char* name : {"out.xls", "out.xlsx", "out.xml"}) {
        const Outcome run = Run({gpkg, "-o", Path(name), "--vertices", "-q"});
        EXPECT_TRUE(EndedWith(run, {1})) << name;
        EXPECT_NE(run.err.find("feature 2 of layer 'roads' of '" + gpkg + "'"), std::string::npos)
            << run.err;
        // For the XML output the status and the message are checked, but not whether a file is
        // left; the two workbooks must not exist at all.
        if (std::string(name) != "out.xml") {
            EXPECT_FALSE(fs::exists(Path(name))) << name;
        }
    }
}

} // namespace
} // namespace tarnwick::reliability
