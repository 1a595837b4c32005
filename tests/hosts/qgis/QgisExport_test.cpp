// Exports through the command inside a project built in the test: all features and the selected
// ones, to each of the three formats, read back by independent readers (xlrd, Python's XML
// parser, a plain split of the text) and measured against GDAL/PROJ and GEOS.

#include "HostFixture.h"
#include "QgisTestData.h"
#include "dialog/FrmExportDialog.h"
#include "platform/geometry/EllipsoidalMeasureService.h"

#include <QUrl>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <qgslayertree.h>
#include <qgsmessagebaritem.h>
#include <qgsrasterlayer.h>
#include <sstream>

namespace tarnwick::qgis::testing {
namespace {

// The four features differ in shape: a polygon with a hole, a multipolygon of two parts, no
// geometry, and a plain triangle whose name holds an ampersand and guillemets. The codes are
// strings with leading zeros, which would be lost if they were taken for numbers.
const char* kParcels = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"code":"007","name":"Озеро"},
 "geometry":{"type":"Polygon","coordinates":[[[10,50],[10.02,50],[10.02,50.01],[10,50.01],[10,50]],
   [[10.005,50.002],[10.005,50.004],[10.008,50.004],[10.005,50.002]]]}},
{"type":"Feature","properties":{"code":"008","name":"Two parts"},
 "geometry":{"type":"MultiPolygon","coordinates":[[[[11,51],[11.01,51],[11.01,51.01],[11,51]]],
   [[[11.1,51.1],[11.12,51.1],[11.12,51.12],[11.1,51.12],[11.1,51.1]]]]}},
{"type":"Feature","properties":{"code":"009","name":"No shape"},"geometry":null},
{"type":"Feature","properties":{"code":"010","name":"Field & «barn»"},
 "geometry":{"type":"Polygon","coordinates":[[[12,52],[12.01,52],[12.01,52.02],[12,52]]]}}]})";

// Prints "code area perimeter x y" for every feature of the file, as its format's reader sees
// the first row or element of each feature.
const char* kReader = R"(import sys, xml.etree.ElementTree as ET
path = sys.argv[1]
rows = []
if path.endswith('.xls'):
    import xlrd
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    rows = [[str(v) for v in sheet.row_values(r)] for r in range(1, sheet.nrows)]
    rows = [r[:5] for r in rows if r[1] != '']
elif path.endswith('.xml'):
    root = ET.parse(path).getroot()
    rows = [[e.get(k) for k in ('id', 'Area', 'Perimeter', 'CentroidX', 'CentroidY')] for e in root]
else:
    lines = open(path, 'rb').read().decode('windows-1252').split('\r\n')[1:]
    rows = [l.split('\t')[:5] for l in lines if l and l.split('\t')[1] != '']
for r in rows:
    print(' '.join(v if v else '-' for v in r))
)";

// The same figures by GDAL's transformation and GEOS's measures.
const char* kReference = R"(import sys
from osgeo import ogr, osr
osr.UseExceptions()
t = osr.SpatialReference(); t.ImportFromEPSG(3857)
t.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
dataset = ogr.Open(sys.argv[1])  # kept while its layer is read
for f in dataset.GetLayer(0):
    g = f.GetGeometryRef()
    if g is None:
        print(f.GetField('code'), 0, 0, '-', '-'); continue
    g = g.Clone(); g.TransformTo(t); c = g.Centroid()
    print(f.GetField('code'), repr(g.GetArea()), repr(g.Boundary().Length()), repr(c.GetX()),
          repr(c.GetY()))
)";

using Figures = std::map<std::string, std::vector<std::string>>;

// Turns lines of figures into a map from the code to the remaining words: "009 0 0 - -" becomes
// "009" with the values 0, 0, - and -. Words are split at blanks, which is why both scripts print
// "-" for a missing value; an empty one would shift the columns. Of two lines with the same code
// the later one stays.
Figures Parse(const std::string& text) {
    Figures figures;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string code;
        fields >> code;
        std::vector<std::string> values;
        for (std::string value; fields >> value;) {
            values.push_back(value);
        }
        figures[code] = values;
    }
    return figures;
}

// One export to perform. The format is the index of the option clicked in the dialog, and the
// extension goes into the default file name.
struct ExportCase {
    const char* name;
    int format; // 0 workbook, 1 XML, 2 text
    const char* extension;
    bool selected;
};

// GoogleTest finds this function by the type's namespace and prints the name of a failing case
// instead of the bytes of the struct.
void PrintTo(const ExportCase& c, std::ostream* out) {
    *out << c.name;
}

// Builds a project with one exportable polygon layer among others that must not get in its way,
// and offers the whole export as a single call. Tests vary the selection, the layer's name or the
// target before calling Export.
class QgisProjectExport : public QgisHost {
protected:
    void SetUp() override {
        // The base creates the project, so it has to run before any layer is added.
        QgisHost::SetUp();
        gpkg = GeoPackageLayer(folder, "parcels.gpkg", "parcels", kParcels);
        RunTool("gdal_create", {"-of", "GTiff", "-outsize", "2", "2", "-a_srs", "EPSG:4326",
                                "-a_ullr", "0", "1", "1", "0", folder.Path("dem.tif")});
        QgsLayerTree* root = project->layerTreeRoot();
        auto* raster =
            new QgsRasterLayer(QString::fromStdString(folder.Path("dem.tif")), "dem", "gdal");
        project->addMapLayer(raster);
        auto* table = MemoryLayer("None?field=owner:string", "owners", {}).release();
        project->addMapLayer(table);
        QgsLayerTreeGroup* cadastre = root->addGroup("Cadastre");
        // Ownership passes to the project on the next line; the member stays as a plain pointer
        // for tests that select features or rename the layer.
        parcels = OgrLayer(gpkg, "parcels", "parcels").release();
        project->addMapLayer(parcels, false);
        cadastre->addLayer(parcels);
        // A second layer called "parcels", empty and in a nested group. Choosing by name must
        // reach the GeoPackage layer, and a mix-up would show as an export without the four
        // features.
        auto* archived = MemoryLayer("Polygon?crs=EPSG:4326", "parcels", {}).release();
        project->addMapLayer(archived, false);
        cadastre->addGroup("Archive")->addLayer(archived);
        CreateAction();
    }

    // Plays the user: the polygon layer, code as identifier, every measure, the vertices and
    // the name, the format, and the file in the Save As dialog.
    std::string Export(const ExportCase& c, std::string out = "") {
        // Without a path the file is named after the case: extension "xls" gives parcels.xls in
        // the scratch folder.
        if (out.empty()) {
            out = folder.Path(std::string("parcels.") + c.extension);
        }
        action->Action()->trigger();
        FrmExportDialog& dialog = ExportDialogInstance();
        dialog.ClickLayerType(2);
        // Typing sets the text of the box and the click that follows makes the dialog act on it,
        // so the two calls belong together in this order. The identifier list read next depends on
        // the layer chosen here.
        dialog.TypeLayerText(layerText);
        dialog.CboPolygonLayer_Click();
        const auto& ids = dialog.CboIdentifierField.items;
        // The position of "code" is looked up in the list and not fixed, since other identifiers
        // may stand before it.
        dialog.ChooseIdentifierItem(
            static_cast<int32_t>(std::find(ids.begin(), ids.end(), "code") - ids.begin()));
        if (c.selected) {
            // The features must have been selected on the layer before Export is called.
            dialog.ClickSelectedFeatures();
        }
        for (CheckBox* box : {&dialog.ChkArea, &dialog.ChkPerimeter, &dialog.ChkCentroidCoordinates,
                              &dialog.chkPointsCoordinates}) {
            dialog.SetCheck(*box, true);
        }
        dialog.SetFieldChecked(2, true);
        dialog.ClickExportOption(c.format);
        // The answer has to be in place before the export button is clicked, because the click is
        // what brings up the Save As dialog.
        SaveDialog()->SetAnswer(out);
        dialog.CmdExport_Click();
        return out;
    }

    // Each call writes script.py into the scratch folder, over the one before. A test that
    // compares the folder's contents must not call it between its two listings.
    std::string Python(const std::string& script, const std::string& argument) {
        const std::string path = folder.Write("script.py", script);
        return Output("/usr/bin/python3 " + Quoted(path) + " " + Quoted(argument));
    }

    ScratchFolder folder;
    std::string gpkg;
    QgsVectorLayer* parcels = nullptr;
    std::string layerText = "parcels"; // as the dialog lists the layer
};

// Joins the project fixture to the parameter, so that plain TEST_F cases can use the same project
// without one.
class QgisExport : public QgisProjectExport, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(QgisExport, MeasuresAgreeWithGdalAndGeos) {
    const ExportCase& c = GetParam();
    if (c.selected) {
        // The GeoPackage numbers its features from 1 in the order of kParcels, so 2 and 4 are the
        // codes 008 and 010 expected below.
        parcels->selectByIds({2, 4});
    }
    const std::string out = Export(c);
    EXPECT_EQ(boxes.str(), "") << "no box";
    EXPECT_EQ(messageBar->currentItem(), nullptr) << "no report";
    // The first figures come from the exported file, the second from the source GeoPackage,
    // computed without the command.
    const Figures read = Parse(Python(kReader, out));
    Figures expected = Parse(Python(kReference, gpkg));
    if (c.selected) {
        // The right-hand side is built in full before it is assigned, so both entries are read
        // from the old map.
        expected = {{"008", expected["008"]}, {"010", expected["010"]}};
    }
    // Equal sizes, together with finding every expected code below, mean that the export holds
    // exactly these features and no other. The reader's output is added to the message for a
    // failure.
    ASSERT_EQ(read.size(), expected.size()) << Python(kReader, out);
    for (const auto& [code, values] : expected) {
        ASSERT_TRUE(read.count(code)) << code;
        const auto& actual = read.at(code);
        ASSERT_EQ(actual.size(), values.size()) << code;
        for (size_t i = 0; i < values.size(); ++i) {
            // A dash on one side must be matched by a dash on the other. This concerns 009, which
            // has no shape: its area and perimeter are 0, but it has no centroid.
            if (values[i] == "-" || actual[i] == "-") {
                EXPECT_EQ(actual[i], values[i]) << code << " column " << i;
                continue;
            }
            const double want = std::stod(values[i]);
            // The tolerance is a billionth of the value plus a fixed 1e-9: about 0.001 for an area
            // of 1,000,000. The fixed part leaves some room where the expected value is 0.
            EXPECT_NEAR(std::stod(actual[i]), want, std::abs(want) * 1e-9 + 1e-9)
                << code << " column " << i;
        }
    }
}

// Each of the three formats is run with all features and with the selected ones.
INSTANTIATE_TEST_SUITE_P(Formats, QgisExport,
                         ::testing::Values(ExportCase{"WorkbookAll", 0, "xls", false},
                                           ExportCase{"WorkbookSelected", 0, "xls", true},
                                           ExportCase{"XmlAll", 1, "xml", false},
                                           ExportCase{"XmlSelected", 1, "xml", true},
                                           ExportCase{"TextAll", 2, "txt", false},
                                           ExportCase{"TextSelected", 2, "txt", true}));

// Reads in binary, so that line ends are compared as they are. A file that cannot be opened gives
// an empty string, just as an empty file does.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files of every layer of the project, added after the command was or not, a raster's too:
// Save As onto one fails with the reason in the message bar, before any question, and every
// file stays as it was.
TEST_F(QgisProjectExport, SaveAsOntoAFileOfAnyLayerFailsAndLeavesItAsItWas) {
    // The boundaries of the parcels make a line layer, for which the SQLite dialect supplies
    // ST_Boundary. A Shapefile is several files side by side, which lets the test aim at the .dbf
    // as well as at the .shp.
    RunTool("ogr2ogr", {"-q", "-f", "ESRI Shapefile", folder.Path("roads.shp"), gpkg, "parcels",
                        "-nlt", "LINESTRING", "-dialect", "SQLite", "-sql",
                        "SELECT code, ST_Boundary(geom) AS geom FROM parcels"});
    project->addMapLayer(OgrLayer(folder.Path("roads.shp"), "roads", "roads").release());
    // A provider whose source is a URL with options, a name with a blank in it.
    const std::string csv = folder.Write("wells 2.csv", "x,y,depth\n10,50,12\n");
    // The path is percent-encoded except for its slashes, so "wells 2.csv" stands in the source as
    // "wells%202.csv". To recognise the file, the check has to decode the URL and leave out the
    // options after the question mark.
    auto* wells = new QgsVectorLayer(
        QStringLiteral("file://%1?type=csv&xField=x&yField=y&crs=EPSG:4326")
            .arg(QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(csv), "/"))),
        "wells", "delimitedtext");
    ASSERT_TRUE(wells->isValid());
    project->addMapLayer(wells);
    ProcessEvents();
    // The contents are kept by file name, so the comparison at the end notices a changed file, a
    // missing one and an additional one.
    std::map<std::string, std::string> before;
    for (const std::string& name : folder.Names()) {
        before[name] = Bytes(folder.Path(name));
    }
    // The targets are the exported layer's own file, two files of one Shapefile, the raster and
    // the CSV file. The layer exported is "parcels" throughout; what varies is the format and the
    // target.
    const std::vector<std::pair<ExportCase, std::string>> attempts{
        {{"Workbook", 0, "xls", false}, "parcels.gpkg"},
        {{"Text", 2, "txt", false}, "roads.shp"},
        {{"Xml", 1, "xml", false}, "roads.dbf"},
        {{"Text", 2, "txt", false}, "dem.tif"},
        {{"Xml", 1, "xml", false}, "wells 2.csv"}};
    for (const auto& [c, name] : attempts) {
        SCOPED_TRACE(name);
        // Clears the message of the attempt before; otherwise it could pass for the one expected
        // now.
        messageBar->clearWidgets();
        Export(c, folder.Path(name));
        QgsMessageBarItem* item = messageBar->currentItem();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->level(), Qgis::MessageLevel::Critical);
        // rfind with position 0 finds the text at the very start or not at all, so this is a test
        // of the beginning. What follows "it is '" is left open.
        EXPECT_EQ(item->text().toStdString().rfind("Path/File access error: cannot write to '" +
                                                       folder.Path(name) + "': it is '",
                                                   0),
                  0u)
            << item->text().toStdString();
    }
    EXPECT_EQ(boxes.str(), "") << "no one is asked to overwrite an input";
    std::map<std::string, std::string> after;
    for (const std::string& name : folder.Names()) {
        after[name] = Bytes(folder.Path(name));
    }
    // The maps are compared inside EXPECT_TRUE, so that a failure does not print the bytes of
    // every file.
    EXPECT_TRUE(after == before) << "every file is as it was, and no other is there";
}

// A shapefile record whose shape type is damaged: QGIS gives the feature no shape and GDAL says
// why only in a debug message. The export fails naming the feature and GDAL's words on the
// message bar, and the earlier file stays as it was.
TEST_F(QgisProjectExport, ADamagedShapeFailsTheExportNamingItAndKeepsTheEarlierFile) {
    const std::string shp = folder.Path("damaged.shp");
    RunTool("ogr2ogr",
            {"-q", "-f", "ESRI Shapefile", shp, gpkg, "parcels", "-nlt", "MULTIPOLYGON"});
    {
        // The second record's offset in the .shx (16-bit words, big-endian); its shape type
        // follows the record's 8-byte header, little-endian.
        const std::string shx = Bytes(folder.Path("damaged.shx"));
        uint32_t words = 0;
        for (int i = 0; i < 4; ++i) {
            words = words << 8 | static_cast<unsigned char>(shx[108 + i]);
        }
        std::fstream file(shp, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(words) * 2 + 8);
        file.put(99).put(0).put(0).put(0);
    }
    project->addMapLayer(OgrLayer(shp, "damaged", "damaged").release());
    ProcessEvents();
    const std::string out = folder.Write("damaged.txt", "earlier\r\n");
    layerText = "damaged";
    messageBar->clearWidgets();
    Export({"Text", 2, "txt", false}, out);
    QgsMessageBarItem* item = messageBar->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->level(), Qgis::MessageLevel::Critical);
    const std::string said = item->text().toStdString();
    EXPECT_NE(said.find("feature 1 of layer 'damaged'"), std::string::npos) << said;
    EXPECT_NE(said.find("Unsupported shape type"), std::string::npos) << said;
    EXPECT_EQ(Bytes(out), "earlier\r\n");
}

// Ellipsoidal measures over a project reference whose projection has no inverse would be empty
// in every row: the export ends before its first feature with the reason on the message bar, and
// the earlier file stays as it was.
TEST_F(QgisProjectExport, EllipsoidalMeasuresOverAReferenceWithoutAnInverseAreRefused) {
    project->setCrs(QgsCoordinateReferenceSystem::fromProj("+proj=bacon +datum=WGS84"));
    ASSERT_TRUE(project->crs().isValid());
    CurrentRunContext().services.extraMeasures.ellipsoidal = true;
    CurrentRunContext().services.createEllipsoidalMeasures = geometry::MakeEllipsoidalMeasures;
    const std::string out = folder.Write("parcels.txt", "earlier\r\n");
    messageBar->clearWidgets();
    Export({"Text", 2, "txt", false}, out);
    QgsMessageBarItem* item = messageBar->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->level(), Qgis::MessageLevel::Critical);
    EXPECT_NE(item->text().toStdString().find("has no inverse"), std::string::npos)
        << item->text().toStdString();
    EXPECT_EQ(Bytes(out), "earlier\r\n");
}

// A layer named after its connection is listed, chosen and exported under its name masked.
TEST_F(QgisProjectExport, ALayerNamedAfterItsConnectionIsListedAndExportedMasked) {
    // The name has the form of a database connection string. In the expected text the password is
    // replaced by asterisks and the other words stay.
    parcels->setName("PG:dbname=gis user=ann password=hunter2");
    // Export types this text into the dialog, so it must be the name as listed and not the one the
    // layer has.
    layerText = "PG:dbname=gis user=ann password=***";
    // Opens the dialog to look at the list first; Export then triggers the action a second time
    // with the dialog already open.
    action->Action()->trigger();
    FrmExportDialog& dialog = ExportDialogInstance();
    dialog.ClickLayerType(2);
    EXPECT_EQ(dialog.CboPolygonLayer.items, std::vector<std::string>{layerText});
    const std::string out = Export({"Text", 2, "txt", false});
    // The message is evaluated only if the check fails, and then there is an item to take the text
    // from.
    EXPECT_EQ(messageBar->currentItem(), nullptr)
        << messageBar->currentItem()->text().toStdString();
    // All four features are counted, the one without a shape among them.
    EXPECT_EQ(Parse(Python(kReader, out)).size(), 4u);
}

// A point beyond Web Mercator's 85 degrees: exported, and a warning on the message bar says so.
TEST_F(QgisProjectExport, VerticesOutsideTheAreaOfUseAreAWarningOnTheMessageBar) {
    // Two points on one meridian: "A" at 50 degrees lies within the area of use, "N" at 88 degrees
    // outside it. The warning should therefore count one vertex of one feature and name N.
    auto* arctic = MemoryLayer("Point?crs=EPSG:4326&field=code:string", "arctic",
                               {{"Point (10 50)", {"A"}}, {"Point (10 88)", {"N"}}})
                       .release();
    project->addMapLayer(arctic);
    ProcessEvents();
    action->Action()->trigger();
    FrmExportDialog& dialog = ExportDialogInstance();
    dialog.ClickLayerType(0);
    dialog.TypeLayerText("arctic");
    dialog.CboPolygonLayer_Click();
    // Item 0 is FID and item 1 the layer's own field, code. That is why the warning can name the
    // feature by 'N'.
    dialog.ChooseIdentifierItem(1);
    dialog.ClickExportOption(2);
    SaveDialog()->SetAnswer(folder.Path("arctic.txt"));
    dialog.CmdExport_Click();
    // The file is there in spite of the warning: the point is written and not dropped.
    EXPECT_TRUE(std::filesystem::exists(folder.Path("arctic.txt")));
    QgsMessageBarItem* item = messageBar->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->level(), Qgis::MessageLevel::Warning);
    EXPECT_EQ(
        item->text().toStdString(),
        "1 vertex of 1 feature lies outside the area of use of 'WGS 84 / Pseudo-Mercator' and "
        "was projected all the same, less accurately; the first: feature with ID 'N' of "
        "layer 'arctic'");
}

} // namespace
} // namespace tarnwick::qgis::testing
