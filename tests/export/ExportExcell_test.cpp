/*
 * Runs the export to a workbook from end to end and inspects the result. A test describes a layer,
 * ticks the dialog's boxes and calls Run, which answers the save dialog and exports; the sheet
 * application behind it is the real one, kept by the fixture so that SheetInspector can read
 * cells, formats and the saved path afterwards. Two file systems are in play: the fake one in
 * platform.files, which the export asks about an existing file, and the disk, where the workbook
 * is saved. Failures are read through Report.
 */
#include "dialog/Writers.h"
#include "platform/sheet/SheetApplication.h"
#include "platform/sheet/SheetInspector.h"
#include "tests/export/ExportFixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <unistd.h>

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
namespace gt = geometry_type;
using sheet::SheetInspector;

// The test's name as one folder's name: a case of a table is named "Test/Case".
std::string FolderName() {
    // This works just while a test is running, as GoogleTest gives no current test otherwise. The
    // slash of a parameterized name would make a nested folder, hence the underscore.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

class ExportExcellTest : public ExportFixture {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart, and the test's name
        // does so for tests within one process.
        folder = std::filesystem::temp_directory_path() /
                 ("excell_test_" + std::to_string(getpid()) + "_" + FolderName());
        std::filesystem::create_directories(folder);
        // The factory keeps a second reference to the application it hands out, so the workbook
        // can still be inspected when the export has returned. A second Run replaces it with a new
        // one.
        platform.services.createExcelApplication = [this] {
            application = sheet::CreateSheetApplication();
            return application;
        };
        platform.Install();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Sets target before the export, so checks that use it, or messages that contain it, must come
    // after this call unless the test fills it in itself. The extension of fileName decides the
    // format.
    void Run(const std::string& fileName = "out.xls") {
        target = (folder / fileName).string();
        platform.saveDialog->answer = target;
        ExportExcell(dialog);
    }
    FieldValue At(int32_t row, int32_t column) {
        return SheetInspector(application).Cell(row, column).value;
    }
    std::string FormatAt(int32_t row, int32_t column) {
        return SheetInspector(application).Cell(row, column).numberFormat;
    }
    // Reads as far as the sheet's last column, not the row's last value, so a short row is padded
    // with nulls and a comparison also checks the width of the sheet.
    std::vector<FieldValue> Row(int32_t row) {
        SheetInspector inspector(application);
        std::vector<FieldValue> values;
        for (int32_t c = 1; c <= inspector.LastColumn(); ++c) {
            values.push_back(inspector.Cell(row, c).value);
        }
        return values;
    }

    std::filesystem::path folder;
    std::string target;
    std::shared_ptr<excel::IApplication> application;
};

using V = std::vector<FieldValue>;
// The value of a cell that holds nothing.
const FieldValue E = Null{};
// Goes through std::string so that the field value holds text and not a pointer.
FieldValue T(const char* text) {
    return std::string(text);
}

// The identifier, two measures, two centroid columns, one field and four vertex columns make ten.
// The first polygon has three vertices and takes rows 2 to 4, the second has one and takes row 5.
// Measures and fields stand in a feature's first row alone; its identifier is repeated on the
// others.
TEST_F(ExportExcellTest, PolygonRowsVertexRowsAndTheFormattedHeader) {
    UseLayer(LayerKind::Polygon, gt::kPolygon, {{"NAME"}});
    layer->Data()->AddFeature(
        {std::string("007"), std::string("Lake")},
        FixedPolygon(
            {1250.5, 150, 25.5, 12.25, {{10, 20, 0, 0}, {35.5, 20, 0, 0}, {10, 20, 0, 0}}}));
    layer->Data()->AddFeature({std::string("008"), std::string("Pond")},
                              FixedPolygon({2, 6, 1, 1, {{0, 0, 0, 0}}}));
    for (auto* box : {&dialog.ChkArea, &dialog.ChkPerimeter, &dialog.ChkCentroidCoordinates,
                      &dialog.chkPointsCoordinates}) {
        Tick(*box);
    }
    SelectField("NAME");
    Run();

    // Stops here on a reported error, since the cell checks below would then only add noise.
    ASSERT_EQ(Report(), "<no report>");
    EXPECT_EQ(Row(1), (V{T("ID"), T("Area"), T("Perimeter"), T("Centroid_X"), T("Centroid_Y"),
                         T("NAME"), T("Point_X"), T("Point_Y"), T("Point_Z"), T("Point_M")}));
    EXPECT_EQ(Row(2), (V{T("007"), 1250.5, 150.0, 25.5, 12.25, T("Lake"), 10.0, 20.0, 0.0, 0.0}));
    // Without the text format a vertex row's identifier is still the text the layer stores.
    EXPECT_EQ(Row(3), (V{T("007"), E, E, E, E, E, 35.5, 20.0, 0.0, 0.0}));
    EXPECT_EQ(Row(4), (V{T("007"), E, E, E, E, E, 10.0, 20.0, 0.0, 0.0}));
    EXPECT_EQ(Row(5), (V{T("008"), 2.0, 6.0, 1.0, 1.0, T("Pond"), 0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(SheetInspector(application).LastRow(), 5);

    // Columns 1 and 6 hold text, the identifier and NAME, and get the text format; the area in
    // column 2 is a number and keeps the general one.
    EXPECT_EQ(FormatAt(2, 1), "@");
    EXPECT_EQ(FormatAt(2, 6), "@");
    EXPECT_EQ(FormatAt(3, 1), "General") << "vertex rows' identifier has no text format";
    EXPECT_EQ(FormatAt(2, 2), "General");
    for (int32_t c = 1; c <= 10; ++c) {
        const auto header = SheetInspector(application).Cell(1, c);
        EXPECT_TRUE(header.bold);
        EXPECT_EQ(header.borderLineStyle, 1);
        EXPECT_EQ(header.fontColorIndex, -4105);
        EXPECT_EQ(header.interiorColorIndex, 15);
    }
    EXPECT_EQ(SheetInspector(application).SavedPath(), target);
    EXPECT_TRUE(SheetInspector(application).ApplicationVisible());
    EXPECT_TRUE(std::filesystem::exists(target));
    // The pointer is changed once for the run and set back to 0 at its end.
    EXPECT_EQ(platform.screen->history, (std::vector<int16_t>{11, 0}));
}

// Area and perimeter keep their columns without values, while the ticked centroid adds no columns
// at all: one identifier, two empty measures and four coordinates make seven.
TEST_F(ExportExcellTest, PointLayerKeepsEmptyAreaAndPerimeterColumnsAndNoCentroid) {
    UseLayer(LayerKind::Point, gt::kPoint, {});
    layer->Data()->AddFeature({int32_t{5}}, FixedSinglePoint({1, 2, 3, 4}));
    Tick(dialog.ChkArea);
    Tick(dialog.ChkPerimeter);
    Tick(dialog.ChkCentroidCoordinates);
    Tick(dialog.chkPointsCoordinates);
    Run();
    EXPECT_EQ(Row(1), (V{T("ID"), T("Area"), T("Perimeter"), T("Point_X"), T("Point_Y"),
                         T("Point_Z"), T("Point_M")}));
    // The integer identifier comes back as 5.0, because the sheet holds numbers as doubles.
    EXPECT_EQ(Row(2), (V{5.0, E, E, 1.0, 2.0, 3.0, 4.0}));
}

TEST_F(ExportExcellTest, PolygonWithOnlyCentroidTakesThreeColumns) {
    UseLayer(LayerKind::Polygon, gt::kPolygon, {});
    // The polygon has no vertices, so the centroid must come from the shape's own values 7 and 8.
    layer->Data()->AddFeature({int32_t{1}}, FixedPolygon({0, 0, 7, 8, {}}));
    Tick(dialog.ChkCentroidCoordinates);
    Run();
    EXPECT_EQ(Row(1), (V{T("ID"), T("Centroid_X"), T("Centroid_Y")}));
    EXPECT_EQ(Row(2), (V{1.0, 7.0, 8.0}));
}

// A loop over vertices alone would write nothing here. The second shape shows that the first used
// up exactly one row.
TEST_F(ExportExcellTest, ShapeWithoutPointsTakesOneRowWithEmptyVertexCells) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    layer->Data()->AddFeature({int32_t{1}}, FixedPolyline({}));
    layer->Data()->AddFeature({int32_t{2}}, FixedPolyline({}));
    Tick(dialog.chkPointsCoordinates);
    Run();
    EXPECT_EQ(Row(2), (V{1.0, E, E, E, E}));
    EXPECT_EQ(Row(3), (V{2.0, E, E, E, E}));
}

TEST_F(ExportExcellTest, NoFeatureGivesTheFormattedHeaderAloneSaved) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    Run();
    // Row 1 is the header, so a last row of 1 means that no data row was written.
    EXPECT_EQ(SheetInspector(application).LastRow(), 1);
    EXPECT_TRUE(SheetInspector(application).Cell(1, 1).bold);
    EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(ExportExcellTest, ErrorLeavesTheWorkbookOpenAndUnsaved) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    layer->Data()->AddFeature({int32_t{1}}, FixedPolyline({}));
    // The layer has no such field, so the run fails after the header's text is in place but before
    // its formatting.
    dialog.TypeIdentifierText("NOPE");
    Run();
    EXPECT_EQ(Report(), ReportOf("ExportExcell  ", errors::kFieldNotFound,
                                 "The layer 'Layer' has no field named 'NOPE'."));
    EXPECT_EQ(SheetInspector(application).SavedPath(), "");
    EXPECT_TRUE(SheetInspector(application).ApplicationVisible());
    EXPECT_FALSE(SheetInspector(application).Cell(1, 1).bold) << "the header stays unformatted";
    EXPECT_FALSE(std::filesystem::exists(target));
    // The pointer is set back on the error path as well.
    EXPECT_EQ(platform.screen->pointer, 0);
}

TEST_F(ExportExcellTest, ExistingFileAndYesIsLeftForTheSaveToReplace) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    target = (folder / "out.xls").string();
    // The fake entry makes the export ask its question, which the next line answers with yes; the
    // file written to disk below is what the save meets.
    platform.files->files[target] = "old";
    platform.messageBox->yesNoAnswer = msgbox::kYes;
    std::ofstream(target) << "old";
    Run();
    EXPECT_EQ(SheetInspector(application).SavedPath(), target);
    // The old content is 3 bytes long, so a larger file must be the new workbook.
    EXPECT_GT(std::filesystem::file_size(target), 3u) << "the save replaced the file";
}

TEST_F(ExportExcellTest, FileMadeByAnotherAfterTheQuestionIsKept) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    target = (folder / "out.xls").string();
    // Not there when asked; there when the save comes.
    std::ofstream(target) << "another program's file";
    Run();
    EXPECT_NE(Report().find("Cannot save '" + target +
                            "': a file of that name was made by "
                            "someone else while the workbook was written"),
              std::string::npos)
        << Report();
    // Reading the content back shows that the refused save did not touch the file.
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another program's file");
}

TEST_F(ExportExcellTest, LayerNeedingMoreRowsThanTheOldFormatHoldsFailsThereButNotInTheNew) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    // One row for each of the 65,536 features and one for the header make 65,537, a single row
    // more than the .xls format holds.
    for (int32_t id = 1; id <= 65536; ++id) {
        layer->Data()->AddFeature({id}, FixedPolyline({}));
    }
    Run("big.xls");
    EXPECT_NE(Report().find("ExportExcell  "), std::string::npos);
    EXPECT_NE(Report().find("65,537 rows"), std::string::npos) << Report();
    EXPECT_NE(Report().find(".xlsx"), std::string::npos) << Report();
    EXPECT_FALSE(std::filesystem::exists(folder / "big.xls"));

    // Cleared so that the next check sees the second run's outcome alone. The layer is unchanged:
    // just the file's extension differs.
    platform.recorder->reports.clear();
    Run("big.xlsx");
    EXPECT_EQ(Report(), "<no report>");
    EXPECT_TRUE(std::filesystem::exists(folder / "big.xlsx"));
}

// A layer whose driver counts it as more features than the format has rows is refused before
// its first feature is read: the sheet holds its header alone, and nothing is saved.
struct CountedLayerCase {
    const char* file;
    int64_t features;
    // When set, a feature may take several rows, so the count of features gives no more than a
    // lower bound and the message says "at least".
    bool vertices;
    const char* needs; // the refusal's words after "the layer needs "
};

void PrintTo(const CountedLayerCase& c, std::ostream* os) {
    *os << c.file << " " << c.features << (c.vertices ? " with vertices" : "");
}

class CountedLayerTooLong : public ExportExcellTest,
                            public ::testing::WithParamInterface<CountedLayerCase> {};

TEST_P(CountedLayerTooLong, IsRefusedBeforeAnyRowIsBuilt) {
    const CountedLayerCase c = GetParam();
    UseLayer(LayerKind::Polygon, gt::kPolygon, {});
    // Three real features stand behind the pretended count, so a refusal can come from the count
    // alone and not from the rows they would fill.
    for (int32_t id = 1; id <= 3; ++id) {
        layer->Data()->AddFeature({id}, FixedPolygon({1, 4, 0, 0, {{0, 0, 0, 0}, {1, 1, 0, 0}}}));
    }
    layer->Data()->CountAs(c.features);
    // Reading any feature would end the run with another report.
    layer->Data()->FailAtFeature(0);
    Tick(dialog.ChkArea);
    if (c.vertices) {
        Tick(dialog.chkPointsCoordinates);
    }
    Run(c.file);
    // The whole report is compared, so an error from reading a feature would show as a different
    // text. The target in it was set by Run just above.
    EXPECT_EQ(Report(), ReportOf("ExportExcell  ", errors::kSpreadsheetError,
                                 "Cannot save '" + target + "': the layer needs " + c.needs));
    EXPECT_EQ(SheetInspector(application).LastRow(), 1);
    EXPECT_EQ(SheetInspector(application).SavedPath(), "");
    EXPECT_FALSE(std::filesystem::exists(target));
}

// The header adds one row to the count: 3,000,000 features need 3,000,001 rows, and 65,536 need
// 65,537. The .xls refusal also names the larger format, which the .xlsx ones have no reason to
// do.
INSTANTIATE_TEST_SUITE_P(
    FormatsAndVertices, CountedLayerTooLong,
    ::testing::Values(
        CountedLayerCase{"big.xlsx", 3'000'000, false,
                         "3,000,001 rows, more than the 1,048,576 rows the .xlsx format holds."},
        CountedLayerCase{"big.xlsx", 3'000'000, true,
                         "at least 3,000,001 rows, more than the 1,048,576 rows the .xlsx "
                         "format holds."},
        CountedLayerCase{"big.xls", 65'536, false,
                         "65,537 rows, more than the 65,536 rows the .xls format holds; the .xlsx "
                         "format holds 1,048,576."}),
    [](const ::testing::TestParamInfo<CountedLayerCase>& param) {
        // GoogleTest wants unique names of letters, digits and underscores. These rows give
        // FeaturesXlsx, VerticesXlsx and FeaturesXls; another row with the same pair of format and
        // vertices would clash.
        return std::string(param.param.vertices ? "Vertices" : "Features") +
               (std::string(param.param.file).ends_with(".xlsx") ? "Xlsx" : "Xls");
    });

// The saved file as an independent reader sees it.
TEST_F(ExportExcellTest, SavedWorkbookReadsBackInAnIndependentReader) {
    // Needs Python 3 with the xlrd module on the machine. The field's value is given as UTF-8
    // bytes outside ASCII, to check that such text survives the trip through the file.
    UseLayer(LayerKind::Polygon, gt::kPolygon, {{"NAME"}});
    layer->Data()->AddFeature(
        {std::string("007"), std::string("\xD0\x9E\xD0\xB7\xD0\xB5\xD1\x80\xD0\xBE")},
        FixedPolygon({1250.5, 0, 0, 0, {{1, 2, 0, 0}, {3, 4, 0, 0}}}));
    Tick(dialog.ChkArea);
    Tick(dialog.chkPointsCoordinates);
    SelectField("NAME");
    Run();
    ASSERT_EQ(Report(), "<no report>");
    const std::string script =
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "s = b.sheet_by_index(0)\n"
        "fmt = lambda r, c: b.format_map[b.xf_list[s.cell_xf_index(r, c)].format_key].format_str\n"
        "print(s.nrows, s.ncols, repr(s.cell_value(1, 0)), s.cell_value(1, 1), s.cell_value(1, "
        "2),\n"
        "      fmt(1, 0), fmt(1, 2), fmt(2, 0), repr(s.cell_value(2, 0)), s.cell_value(2, 3),\n"
        "      b.font_list[b.xf_list[s.cell_xf_index(0, 0)].font_index].bold)\n";
    // The shell gets the script in single quotes, so it must contain none itself, and the path is
    // passed bare, so it must hold no spaces. Standard error is joined to the output, so a Python
    // failure shows up in the comparison below.
    const std::string command = "/usr/bin/python3 -c '" + script + "' " + target + " 2>&1";
    std::string out;
    // If the pipe cannot be opened, the output stays empty and the comparison fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    // xlrd counts from 0, so its cell (1, 0) is the first data row's identifier. Three rows are
    // the header and two vertices; seven columns are the identifier, area, NAME and four
    // coordinates. The 3.0 is the second vertex's X, and the closing 1 is the header's bold flag.
    EXPECT_EQ(
        out, "3 7 '007' 1250.5 \xD0\x9E\xD0\xB7\xD0\xB5\xD1\x80\xD0\xBE @ @ General '007' 3.0 1\n");
}

} // namespace
} // namespace tarnwick
