/*
 * Runs the XML export through a dialog over layers held in memory and compares the windows-1251
 * bytes it produces with the expected ones. A test lays out a layer, adds features whose first
 * value is the identifier and whose others follow the fields, ticks boxes, selects fields, then
 * calls ExportGoogleMapXML and reads Output and Report. What a successful run leaves behind is
 * parsed by xmllint in TearDown, so a test that looks at a fragment still has its whole file
 * checked. ParsedAttributes reads values back through Python, to compare them with what went in.
 */
#include "dialog/Writers.h"
#include "tests/export/ExportFixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
namespace gt = geometry_type;

// Every file a run completed is also judged by an independent parser.
class ExportXMLTest : public ExportFixture {
protected:
    // Sees only the file as the last export left it, so where a test exports twice the first
    // result is not parsed.
    void TearDown() override {
        const std::string bytes = Output();
        if (Report() != "<no report>" || bytes == "<no file>") {
            return; // a failed run leaves its file without the root's end, as it should
        }
        // mkstemp fills in the six X in place and creates the file, so it needs a writable string.
        std::string path = (std::filesystem::temp_directory_path() / "xml_whole_XXXXXX").string();
        const int fd = mkstemp(path.data());
        ASSERT_GE(fd, 0);
        // The stream is a temporary that ends with this statement, so the bytes are flushed and
        // the file closed before xmllint opens it.
        std::ofstream(path, std::ios::binary) << bytes;
        const std::string command = "xmllint --noout " + path + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string complaint;
        char buffer[4096];
        // Reads to the end of the output before pclose, so that a long complaint cannot fill the
        // pipe and block the parser.
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
            complaint.append(buffer, n);
        }
        const int status = pclose(pipe);
        close(fd);
        std::remove(path.c_str());
        EXPECT_EQ(status, 0) << complaint;
    }
};

// The attributes of the root's first child as an independent XML parser reads them back, one
// "name=hex(utf-8 value)" line each.
std::string ParsedAttributes(const std::string& fileBytes) {
    std::string path = (std::filesystem::temp_directory_path() / "xml_test_XXXXXX").string();
    const int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0);
    std::ofstream(path, std::ios::binary) << fileBytes;
    // Prints the element's tag, then the attributes. Values are printed in hex so that tabs or
    // characters outside ASCII cannot blur the comparison, and a Python traceback goes to the same
    // pipe and shows up in the result.
    const std::string command =
        "/usr/bin/python3 -c \"import sys,xml.etree.ElementTree as E\n"
        "e=list(E.parse(sys.argv[1]).getroot())[0]\n"
        "print(e.tag)\n"
        "[print(k+'='+v.encode('utf-8').hex()) for k,v in e.attrib.items()]\" " +
        std::string(path) + " 2>&1";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    close(fd);
    std::remove(path.c_str());
    return out;
}

// Gives two lower-case digits per byte, as Python's hex() does, so both sides compare as text: "1"
// becomes "31".
std::string Hex(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // Unsigned, because 0xD0 in a signed char would be negative and the shift would index before
    // the digits; here it gives 13 and then 0, "d0".
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The identifier comes first, then the measures, then the chosen fields, all on the opening tag,
// with a line per vertex below. The figures are given as area, perimeter, centroid x and y, then
// vertices as x, y, z and m.
TEST_F(ExportXMLTest, PolygonWorkedExampleComesOutByteForByte) {
    UseLayer(LayerKind::Polygon, gt::kPolygon, {{"NAME"}});
    layer->Data()->AddFeature(
        {int32_t{17}, std::string("Lake")},
        FixedPolygon({1250.5, 150, 25.5, 12.25, {{10, 20, 0, 0}, {35.5, 20, 0, 0}}}));
    for (auto* box : {&dialog.ChkArea, &dialog.ChkPerimeter, &dialog.ChkCentroidCoordinates,
                      &dialog.chkPointsCoordinates}) {
        Tick(*box);
    }
    SelectField("NAME");
    ExportGoogleMapXML(dialog);
    EXPECT_EQ(Output(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                        "<polygons>\r\n"
                        "<polygon id=\"17\" Area=\"1250.5\" Perimeter=\"150\" CentroidX=\"25.5\" "
                        "CentroidY=\"12.25\" NAME=\"Lake\">\r\n"
                        "<point  Lng=\"10\" Lat=\"20\" PointZ=\"0\" PointM=\"0\"/>\r\n"
                        "<point  Lng=\"35.5\" Lat=\"20\" PointZ=\"0\" PointM=\"0\"/>\r\n"
                        "</polygon>\r\n"
                        "</polygons>\r\n");
    EXPECT_EQ(platform.files->openOutputs, 0);
    EXPECT_EQ(Report(), "<no report>");
}

// A single point stays on one line. Its tag closes before the identifier, so the values are the
// element's text and not attributes; ticked vertices add the coordinates to that line and a blank
// before the closing tag.
TEST_F(ExportXMLTest, PointWorkedExampleWithAndWithoutVertex) {
    UseLayer(LayerKind::Point, gt::kPoint, {{"NAME"}});
    layer->Data()->AddFeature({int32_t{3}, std::string("Well")},
                              FixedSinglePoint({512300.25, 4410050.5, 0, 0}));
    SelectField("NAME");
    Tick(dialog.chkPointsCoordinates);
    ExportGoogleMapXML(dialog);
    EXPECT_EQ(Output(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<points>\r\n"
                        "<point> id=\"3\" NAME=\"Well\" Lng=\"512300.25\" Lat=\"4410050.5\" "
                        "PointZ=\"0\" PointM=\"0\" </point>\r\n</points>\r\n");

    dialog.SetCheck(dialog.chkPointsCoordinates, false);
    // The first export left a file at the target, so the second needs leave to overwrite it.
    platform.messageBox->yesNoAnswer = msgbox::kYes;
    ExportGoogleMapXML(dialog);
    EXPECT_EQ(Output(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<points>\r\n"
                        "<point> id=\"3\" NAME=\"Well\"</point>\r\n</points>\r\n");
}

// A multipoint has an element name of its own and, unlike a single point, a separate line for the
// closing tag. With vertices unticked nothing stands between the two.
TEST_F(ExportXMLTest, MultipointAndPolylineTakeAnElementLineAndAClosingLine) {
    UseLayer(LayerKind::Point, gt::kMultipoint, {});
    layer->Data()->AddFeature({int32_t{4}}, FixedMultipoint({{1, 2, 0, 0}}));
    Tick(dialog.ChkArea); // adds nothing on a point layer
    ExportGoogleMapXML(dialog);
    EXPECT_EQ(Output(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<points>\r\n"
                        "<mpoint id=\"4\">\r\n</mpoint>\r\n</points>\r\n");
}

// The boxes for area and centroid have no effect on a line: the attributes are left out
// altogether, not written as zero.
TEST_F(ExportXMLTest, PolylineLayerTakesPerimeterButNotAreaOrCentroid) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    layer->Data()->AddFeature({int32_t{-2}}, FixedPolyline({0, 7.25, 0, 0, {{-1, -2, 0, 0}}}));
    for (auto* box : {&dialog.ChkArea, &dialog.ChkPerimeter, &dialog.ChkCentroidCoordinates,
                      &dialog.chkPointsCoordinates}) {
        Tick(*box);
    }
    ExportGoogleMapXML(dialog);
    EXPECT_EQ(Output(), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<lines>\r\n"
                        "<line id=\"-2\" Perimeter=\"7.25\">\r\n"
                        "<point  Lng=\"-1\" Lat=\"-2\" PointZ=\"0\" PointM=\"0\"/>\r\n"
                        "</line>\r\n</lines>\r\n");
}

// With no features the root still opens and closes, so the result is a complete document.
TEST_F(ExportXMLTest, EmptyLayerGivesThreeLines) {
    UseLayer(LayerKind::Polygon, gt::kPolygon, {});
    ExportGoogleMapXML(dialog);
    EXPECT_EQ(Output(),
              "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<polygons>\r\n</polygons>\r\n");
}

// The declaration and the root are written before the search for features fails. Those two writes
// must not surface at the target.
TEST_F(ExportXMLTest, FailureOpeningTheFeatureSourceLeavesNoFile) {
    UseLayer(LayerKind::Polygon, gt::kPolygon, {});
    layer->Data()->FailSearch(true);
    ExportGoogleMapXML(dialog);
    EXPECT_EQ(platform.files->writes, 2) << "the declaration and the root";
    EXPECT_EQ(Output(), "<no file>");
    EXPECT_EQ(Report(), ReportOf("ExportGoogleMapXML  ", errors::kMapDataError,
                                 "The feature class could not be searched."));
    EXPECT_EQ(platform.files->openOutputs, 0);
}

// Under a comma setting a measure keeps the point, 1250.5, while a numeric field's value takes the
// regional form and 3.5 becomes 3,5.
TEST_F(ExportXMLTest, CommaDecimalKeepsMeasuresWithAPointButNumericFieldsRegional) {
    UseLayer(LayerKind::Polygon, gt::kPolygon, {{"DEPTH", field_type::kDouble}});
    layer->Data()->AddFeature({int32_t{1}, 3.5}, FixedPolygon({1250.5, 0, 0, 0, {}}));
    UseCommaDecimal();
    Tick(dialog.ChkArea);
    SelectField("DEPTH");
    ExportGoogleMapXML(dialog);
    EXPECT_NE(Output().find("<polygon id=\"1\" Area=\"1250.5\" DEPTH=\"3,5\">"), std::string::npos);
}

// Field names, the regional separator and date forms outside ASCII reach the element as
// windows-1251 and character references like any text.
TEST_F(ExportXMLTest, CyrillicNamesAndRegionalFormsComeOutInTheCodePage) {
    UseLayer(LayerKind::Polygon, gt::kPolygon,
             {{"Глубина", field_type::kDouble}, {"Дата", field_type::kDate}});
    layer->Data()->AddFeature({int32_t{1}, 3.5, Date{2024, 3, 5, 0, 0, 0}},
                              FixedPolygon({0, 0, 0, 0, {}}));
    platform.services.regionalSettings.decimalSeparator =
        "\xD9\xAB"; // U+066B, not in the code page
    platform.services.regionalSettings.shortDateFormat = "%d.%m.%Y г.";
    platform.Install();
    SelectField("Глубина");
    SelectField("Дата");
    ExportGoogleMapXML(dialog);
    const std::string bytes = Output();
    // The letters of both names have single bytes in windows-1251 and go out as such. The
    // separator has none, so it becomes a reference by its decimal code: 0x66B is 1643.
    EXPECT_NE(bytes.find("<polygon id=\"1\" \xC3\xEB\xF3\xE1\xE8\xED\xE0=\"3&#1643;5\" "
                         "\xC4\xE0\xF2\xE0=\"05.03.2024 \xE3.\">"),
              std::string::npos)
        << bytes;
    // The literal is broken before the 5 because a hex escape takes in every hex digit that
    // follows, and \xAB5 would be read as one value.
    EXPECT_EQ(ParsedAttributes(bytes), "polygon\nid=" + Hex("1") + "\nГлубина=" +
                                           Hex("3\xD9\xAB"
                                               "5") +
                                           "\nДата=" + Hex("05.03.2024 г.") + "\n");
}

// A Null identifier is no error here and the run completes, whereas the text export fails on the
// same input.
TEST_F(ExportXMLTest, NullIdentifierGivesAnEmptyAttribute) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    layer->Data()->AddFeature({Null{}}, FixedPolyline({}));
    ExportGoogleMapXML(dialog);
    EXPECT_NE(Output().find("<line id=\"\">\r\n</line>\r\n"), std::string::npos);
}

// The value mixes characters reserved by markup, a tab, Cyrillic that the code page holds, and
// Chinese characters and an emoji that it lacks. A parser turns a raw tab inside an attribute into
// a blank, so the tab comes back only if it was written as a reference.
TEST_F(ExportXMLTest, HostileValuesAndNamesComeBackEqualThroughAnIndependentParser) {
    const std::string name = "Name with blank";
    const std::string value = "a\"b<c>d&e\tf \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 "
                              "\xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x8C\x8D";
    UseLayer(LayerKind::Polyline, gt::kPolyline, {{name}, {"1st"}});
    layer->Data()->AddFeature({std::string("<id&\">"), value, std::string("x")}, FixedPolyline({}));
    SelectField(name);
    SelectField("1st");
    ExportGoogleMapXML(dialog);

    const std::string bytes = Output();
    // A character that a name may not hold is written as _xHHHH_ with its code: a blank is 0x20. A
    // digit needs this only in first place, so "1st" becomes _x0031_st.
    EXPECT_NE(bytes.find("Name_x0020_with_x0020_blank=\""), std::string::npos);
    EXPECT_NE(bytes.find("id=\"&lt;id&amp;&quot;&gt;\""), std::string::npos);
    EXPECT_NE(bytes.find("\xCC\xEE\xF1\xEA\xE2\xE0"), std::string::npos) << "Cyrillic in cp1251";
    // The parser undoes the references in values but knows nothing of the _xHHHH_ form, so the
    // names are expected still escaped.
    EXPECT_EQ(ParsedAttributes(bytes), "line\nid=" + Hex("<id&\">") +
                                           "\nName_x0020_with_x0020_blank=" + Hex(value) +
                                           "\n_x0031_st=" + Hex("x") + "\n");
}

// A field keeps its name unless the element it stands on has an attribute of that name in this
// export, or the name is "xmlns".
struct FieldNameCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters and digits.
    const char* name;
    LayerKind kind;
    int32_t shapeType;
    bool measures; // Area, Perimeter and Centroid ticked
    bool vertices;
    std::vector<std::string> fields;
    const char* element; // the feature's first line
};

void PrintTo(const FieldNameCase& c, std::ostream* os) {
    *os << c.name;
}

// Deriving from ExportXMLTest brings its TearDown along, so xmllint also rejects a line or polygon
// that carries the same attribute twice.
class FieldNamesOnAnElement : public ExportXMLTest,
                              public ::testing::WithParamInterface<FieldNameCase> {};

TEST_P(FieldNamesOnAnElement, AreEscapedOnlyWhereTheyMeetItsOwn) {
    const FieldNameCase& c = GetParam();
    std::vector<memory::FieldDef> definitions;
    std::vector<FieldValue> values{int32_t{1}};
    // Pads the list to the identifier plus a "v" for each field: three fields give 1, v, v, v.
    values.resize(c.fields.size() + 1, FieldValue(std::string("v")));
    for (const std::string& field : c.fields) {
        definitions.push_back({field});
    }
    UseLayer(c.kind, c.shapeType, definitions);
    // The measures all differ, so one under the wrong name shows: area 2, perimeter 3, centroid 4
    // and 5.
    const FixedFigures figures{2, 3, 4, 5, {{6, 7, 0, 0}}};
    if (c.kind == LayerKind::Polygon) {
        layer->Data()->AddFeature(values, FixedPolygon(figures));
    } else if (c.kind == LayerKind::Polyline) {
        layer->Data()->AddFeature(values, FixedPolyline(figures));
    } else {
        layer->Data()->AddFeature(values, FixedSinglePoint({6, 7, 0, 0}));
    }
    if (c.measures) {
        for (auto* box : {&dialog.ChkArea, &dialog.ChkPerimeter, &dialog.ChkCentroidCoordinates}) {
            Tick(*box);
        }
    }
    if (c.vertices) {
        Tick(dialog.chkPointsCoordinates);
    }
    for (const std::string& field : c.fields) {
        SelectField(field);
    }
    ExportGoogleMapXML(dialog);
    const std::string bytes = Output();
    // The inner search finds the end of the declaration and the outer one, begun two characters
    // further, the end of the root's line; adding 2 gives the start of the third line.
    const size_t first = bytes.find("\r\n", bytes.find("\r\n") + 2) + 2;
    EXPECT_EQ(bytes.substr(first, bytes.find("\r\n", first) - first), c.element);
}

// An escape replaces only the first letter by its code, which is enough to make the name differ: A
// is 0x41, so Area becomes _x0041_rea. Letter case counts, so "ID" is kept beside id, and of the
// names beginning with xml only "xmlns" itself is escaped.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldNamesOnAnElement,
    ::testing::Values(
        FieldNameCase{"MeasureNamesOnAPolygonWithoutMeasures",
                      LayerKind::Polygon,
                      gt::kPolygon,
                      false,
                      false,
                      {"Area", "Perimeter", "CentroidX"},
                      "<polygon id=\"1\" Area=\"v\" Perimeter=\"v\" CentroidX=\"v\">"},
        FieldNameCase{"MeasureNamesOnAPolygonWithMeasures",
                      LayerKind::Polygon,
                      gt::kPolygon,
                      true,
                      false,
                      {"Area", "CentroidY"},
                      "<polygon id=\"1\" Area=\"2\" Perimeter=\"3\" CentroidX=\"4\" "
                      "CentroidY=\"5\" _x0041_rea=\"v\" _x0043_entroidY=\"v\">"},
        FieldNameCase{"AreaOnALineWhichHasNone",
                      LayerKind::Polyline,
                      gt::kPolyline,
                      true,
                      false,
                      {"Area", "Perimeter"},
                      "<line id=\"1\" Perimeter=\"3\" Area=\"v\" _x0050_erimeter=\"v\">"},
        // A polygon's vertices stand on lines of their own.
        FieldNameCase{"CoordinateNamesOnAPolygonWithVertices",
                      LayerKind::Polygon,
                      gt::kPolygon,
                      false,
                      true,
                      {"Lng", "Lat", "PointZ", "PointM"},
                      "<polygon id=\"1\" Lng=\"v\" Lat=\"v\" PointZ=\"v\" PointM=\"v\">"},
        FieldNameCase{"CoordinateNamesOnASinglePointWithVertices",
                      LayerKind::Point,
                      gt::kPoint,
                      false,
                      true,
                      {"Lng", "PointM"},
                      "<point> id=\"1\" _x004C_ng=\"v\" _x0050_ointM=\"v\" Lng=\"6\" Lat=\"7\" "
                      "PointZ=\"0\" PointM=\"0\" </point>"},
        FieldNameCase{"CoordinateNamesOnASinglePointWithoutVertices",
                      LayerKind::Point,
                      gt::kPoint,
                      false,
                      false,
                      {"Lng", "PointM"},
                      "<point> id=\"1\" Lng=\"v\" PointM=\"v\"</point>"},
        FieldNameCase{"TheIdentifiersNameAlwaysTaken",
                      LayerKind::Polyline,
                      gt::kPolyline,
                      false,
                      false,
                      {"id", "ID"},
                      "<line id=\"1\" _x0069_d=\"v\" ID=\"v\">"},
        FieldNameCase{"NamesBeginningWithXml",
                      LayerKind::Polyline,
                      gt::kPolyline,
                      false,
                      false,
                      {"xmlns", "XMLdata", "xml"},
                      "<line id=\"1\" _x0078_mlns=\"v\" XMLdata=\"v\" xml=\"v\">"}),
    [](const auto& test) { return std::string(test.param.name); });

// Features count from zero, so the second of the two fails. Of the four writes two are the
// declaration and the root, which leaves two for the first feature.
TEST_F(ExportXMLTest, ErrorAtAFeatureLeavesTheEarlierFileAndNoCutOne) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    layer->Data()->AddFeature({int32_t{1}}, FixedPolyline({}));
    layer->Data()->AddFeature({int32_t{2}}, FixedPolyline({}));
    layer->Data()->FailAtFeature(1);
    platform.files->files[kTarget] = "<earlier/>";
    // Overwriting is agreed to, so it is the failure and not the answer that preserves the earlier
    // file.
    platform.messageBox->yesNoAnswer = msgbox::kYes;
    ExportGoogleMapXML(dialog);
    EXPECT_EQ(platform.files->writes, 4) << "the first feature's element was written";
    EXPECT_EQ(Output(), "<earlier/>");
    EXPECT_EQ(Report(), ReportOf("ExportGoogleMapXML  ", errors::kMapDataError,
                                 "Feature 1 could not be read."));
}

} // namespace
} // namespace tarnwick
