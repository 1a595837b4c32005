/*
 * Runs the tab-separated text export through a dialog over layers held in memory, and checks the
 * file, the error report and the state left in the dialog and the fake platform. The file is a
 * header line, then a line per feature, or a line per vertex when vertices are ticked. Content
 * appears at the target only when a run completes, so tests of failure look for an absent or
 * unchanged file. LakeLayer prepares the polygon shared by the tests of columns and number forms.
 */
#include "dialog/Writers.h"
#include "tests/export/ExportFixture.h"

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
namespace gt = geometry_type;

// Area, perimeter, centroid x and y, then the vertices as x, y, z and m. The ring repeats its
// first vertex at the end, so it gives four lines.
const FixedFigures kLake{1250.5,
                         150,
                         25.5,
                         12.25,
                         {{10, 20, 0, 0}, {35.5, 20, 0, 0}, {35.5, 4.75, 0, 0}, {10, 20, 0, 0}}};

class ExportTXTTest : public ExportFixture {
protected:
    // The perimeter stays unticked, which leaves it out of the header as well as the rows.
    void LakeLayer() {
        UseLayer(LayerKind::Polygon, gt::kPolygon, {{"NAME"}});
        layer->Data()->AddFeature({int32_t{17}, std::string("Lake")}, FixedPolygon(kLake));
        Tick(dialog.ChkArea);
        Tick(dialog.ChkCentroidCoordinates);
        Tick(dialog.chkPointsCoordinates);
        SelectField("NAME");
    }
};

TEST_F(ExportTXTTest, WorkedExampleComesOutByteForByte) {
    LakeLayer();
    ExportTXT(dialog);
    // Only a feature's first line carries measures and fields. The lines after it repeat the
    // identifier and leave those four columns empty, hence the five tabs between 17 and 35.5.
    EXPECT_EQ(Output(),
              "ID\tArea\tCentroid_X\tCentroid_Y\tNAME\tPoint_X\tPoint_Y\tPoint_Z\tPoint_M\r\n"
              "17\t1250.5\t25.5\t12.25\tLake\t10\t20\t0\t0\r\n"
              "17\t\t\t\t\t35.5\t20\t0\t0\r\n"
              "17\t\t\t\t\t35.5\t4.75\t0\t0\r\n"
              "17\t\t\t\t\t10\t20\t0\t0\r\n");
    EXPECT_EQ(Report(), "<no report>");
    EXPECT_EQ(platform.screen->history, (std::vector<int16_t>{11, 0}));
    EXPECT_EQ(platform.files->openOutputs, 0);
    EXPECT_TRUE(platform.messageBox->shown.empty()) << "no message tells of success";
}

// Measures and coordinates follow the regional setting here, where the XML export keeps the point
// in its measures.
TEST_F(ExportTXTTest, CommaDecimalSettingsGiveCommasInMeasuresAndCoordinates) {
    LakeLayer();
    UseCommaDecimal();
    ExportTXT(dialog);
    EXPECT_NE(Output().find("17\t1250,5\t25,5\t12,25\tLake\t10\t20\t0\t0\r\n"), std::string::npos);
    EXPECT_NE(Output().find("17\t\t\t\t\t35,5\t4,75\t0\t0\r\n"), std::string::npos);
}

TEST_F(ExportTXTTest, WithoutVertexOneLinePerFeatureOfTheHeadersWidth) {
    LakeLayer();
    dialog.SetCheck(dialog.chkPointsCoordinates, false);
    ExportTXT(dialog);
    EXPECT_EQ(Output(),
              "ID\tArea\tCentroid_X\tCentroid_Y\tNAME\r\n17\t1250.5\t25.5\t12.25\tLake\r\n");
}

TEST_F(ExportTXTTest, EmptyLayerGivesTheHeaderAlone) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    ExportTXT(dialog);
    EXPECT_EQ(Output(), "ID\r\n");
}

// The header follows the boxes and not the kind of layer. A point takes none of the four measures,
// so four empty columns, five tabs in all, stand between its identifier and x.
TEST_F(ExportTXTTest, MeasuresAPointLayerDoesNotTakeKeepTheirEmptyColumns) {
    UseLayer(LayerKind::Point, gt::kPoint, {});
    layer->Data()->AddFeature({int32_t{5}}, FixedSinglePoint({-1.5, 2, 3, 4}));
    Tick(dialog.ChkArea);
    Tick(dialog.ChkPerimeter);
    Tick(dialog.ChkCentroidCoordinates);
    Tick(dialog.chkPointsCoordinates);
    ExportTXT(dialog);
    EXPECT_EQ(Output(),
              "ID\tArea\tPerimeter\tCentroid_X\tCentroid_Y\tPoint_X\tPoint_Y\tPoint_Z\tPoint_M\r\n"
              "5\t\t\t\t\t-1.5\t2\t3\t4\r\n");
}

// A feature without vertices still gets a line, the bare identifier 9, with no tabs for the
// coordinate columns.
TEST_F(ExportTXTTest, ContinuationLinesWithOnlyVertexTickedFollowTheIdentifierDirectly) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    layer->Data()->AddFeature({int32_t{8}},
                              FixedPolyline({0, 3, 0, 0, {{0, 0, 0, 0}, {3, 0, 0, 0}}}));
    layer->Data()->AddFeature({int32_t{9}}, FixedPolyline({}));
    Tick(dialog.chkPointsCoordinates);
    ExportTXT(dialog);
    EXPECT_EQ(Output(),
              "ID\tPoint_X\tPoint_Y\tPoint_Z\tPoint_M\r\n8\t0\t0\t0\t0\r\n8\t3\t0\t0\t0\r\n9\r\n");
}

TEST_F(ExportTXTTest, MultipointVerticesOfAPointLayerFromIndexZero) {
    UseLayer(LayerKind::Point, gt::kMultipoint, {});
    layer->Data()->AddFeature({int32_t{1}}, FixedMultipoint({{1, 2, 0, 0}, {3, 4, 0, 0}}));
    Tick(dialog.chkPointsCoordinates);
    ExportTXT(dialog);
    EXPECT_EQ(Output(),
              "ID\tPoint_X\tPoint_Y\tPoint_Z\tPoint_M\r\n1\t1\t2\t0\t0\r\n1\t3\t4\t0\t0\r\n");
}

// Nothing is quoted or escaped, so the tab inside a value goes out as it is. The identifier comes
// from A, the columns keep the order B, C although C was selected first, and the Null in C leaves
// a closing tab.
TEST_F(ExportTXTTest, ValuesAreWrittenUnchangedAndNullFieldsEmpty) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {{"A"}, {"B"}, {"C"}});
    layer->Data()->AddFeature({int32_t{1}, std::string("x\"<&"), std::string("tab\there"), Null{}},
                              FixedPolyline({}));
    dialog.TypeIdentifierText("A");
    SelectField("C");
    SelectField("B");
    ExportTXT(dialog);
    EXPECT_EQ(Output(), "ID\tB\tC\r\nx\"<&\ttab\there\t\r\n");
}

// The alias is what the user selects in the list, and it also heads the column.
TEST_F(ExportTXTTest, FieldIsFoundByItsAliasWhenNoNameMatches) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {{"NM", field_type::kString, "Road name"}});
    layer->Data()->AddFeature({int32_t{1}, std::string("Main St")}, FixedPolyline({}));
    SelectField("Road name");
    ExportTXT(dialog);
    EXPECT_EQ(Output(), "ID\tRoad name\r\n1\tMain St\r\n");
}

// The rows follow the selection's order, not the layer's: positions 2 and 0 hold the identifiers 3
// and 1.
TEST_F(ExportTXTTest, SelectedFeaturesOnly) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    for (int32_t id : {1, 2, 3}) {
        layer->Data()->AddFeature({id}, FixedPolyline({}));
    }
    layer->Select({2, 0});
    dialog.ChooseLayerItem(0);
    dialog.ClickSelectedFeatures();
    ExportTXT(dialog);
    EXPECT_EQ(Output(), "ID\r\n3\r\n1\r\n");
}

// The first feature is valid and the second is not, so the run fails with output already begun,
// and that output has to be discarded.
TEST_F(ExportTXTTest, NullIdentifierEndsTheRunLeavingNoFile) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    layer->Data()->AddFeature({int32_t{1}}, FixedPolyline({}));
    layer->Data()->AddFeature({Null{}}, FixedPolyline({}));
    ExportTXT(dialog);
    EXPECT_EQ(Output(), "<no file>");
    EXPECT_EQ(platform.files->discarded, 1);
    EXPECT_EQ(Report(), ReportOf("ExportTXT  ", 94, "Invalid use of Null"));
    EXPECT_EQ(platform.files->openOutputs, 0);
    EXPECT_EQ(platform.screen->pointer, 0);
}

// A typed name that no field has ends in an error report from the run, where Export called with a
// request answers with a refusal.
TEST_F(ExportTXTTest, UnknownIdentifierFieldFailsAtTheFirstFeature) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    layer->Data()->AddFeature({int32_t{1}}, FixedPolyline({}));
    dialog.TypeIdentifierText("NOPE");
    ExportTXT(dialog);
    EXPECT_EQ(Output(), "<no file>");
    EXPECT_EQ(Report(), ReportOf("ExportTXT  ", errors::kFieldNotFound,
                                 "The layer 'Layer' has no field named 'NOPE'."));
}

TEST_F(ExportTXTTest, ColumnCounterPastTheSixteenBitLimitIsAnOverflow) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {{"NAME"}});
    layer->Data()->AddFeature({int32_t{1}, std::string("n")}, FixedPolyline({}));
    dialog.LstFields.Clear();
    // With the identifier these make 32768 columns, one more than a signed 16-bit counter can
    // hold. The header is still written; the error comes after it.
    for (int i = 0; i < 32767; ++i) {
        dialog.LstFields.AddItem("NAME");
        dialog.LstFields.selected.back() = true;
    }
    ExportTXT(dialog);
    EXPECT_EQ(Report(), ReportOf("ExportTXT  ", 6, "Overflow"));
    EXPECT_EQ(Output(), "<no file>");
    EXPECT_EQ(platform.files->writes, 1) << "the header alone";
}

TEST_F(ExportTXTTest, CancelWritesNothingAndClearsTheLayerSoTheNextRunFailsAfterTheOpening) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    layer->Data()->AddFeature({int32_t{1}}, FixedPolyline({}));
    // An empty answer stands for Cancel in the Save As dialog.
    platform.saveDialog->answer = "";
    ExportTXT(dialog);
    EXPECT_EQ(Output(), "<no file>");
    EXPECT_EQ(dialog.CurrentLayer, nullptr);
    EXPECT_TRUE(platform.screen->history.empty());
    EXPECT_TRUE(platform.messageBox->shown.empty());
    EXPECT_EQ(platform.saveDialog->defaultExt, ".txt");
    EXPECT_EQ(platform.saveDialog->filter, "Text (*.txt)|*.txt");
    EXPECT_EQ(platform.saveDialog->title, "Export Polygon Properties to Excel File");

    platform.saveDialog->answer = kTarget;
    // The cancelled run cleared CurrentLayer and nothing sets it again here. The header can be
    // written without a layer, and only then does error 91 follow.
    ExportTXT(dialog);
    EXPECT_EQ(platform.files->writes, 1) << "the header";
    EXPECT_EQ(Output(), "<no file>") << "discarded by the error route";
    EXPECT_EQ(Report(),
              ReportOf("ExportTXT  ", 91, "Object variable or With block variable not set"));
}

// Answering no has the same effect as a cancel: the layer is cleared and the file is not touched.
TEST_F(ExportTXTTest, ExistingFileAndNoLeavesItUntouched) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    platform.files->files[kTarget] = "precious";
    platform.messageBox->yesNoAnswer = msgbox::kNo;
    ExportTXT(dialog);
    EXPECT_EQ(Output(), "precious");
    ASSERT_EQ(platform.messageBox->shown.size(), 1u);
    EXPECT_EQ(platform.messageBox->shown[0].prompt,
              "The file '/out/export.file' already exists, \r\ndo you want to overwrite it?");
    EXPECT_EQ(platform.messageBox->shown[0].buttons, 4);
    EXPECT_EQ(platform.messageBox->shown[0].title, "Export Polygon Properties to Excel File");
    EXPECT_EQ(dialog.CurrentLayer, nullptr);
}

TEST_F(ExportTXTTest, ExistingFileAndYesIsReplacedOnlyByTheCompleteFile) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    platform.files->files[kTarget] = "old";
    platform.messageBox->yesNoAnswer = msgbox::kYes;
    ExportTXT(dialog);
    // A single output was made, and it had leave to replace the target.
    EXPECT_EQ(platform.files->replaceExisting, std::vector<bool>{true});
    EXPECT_EQ(Output(), "ID\r\n");
}

TEST_F(ExportTXTTest, ExistingFileAndYesSurvivesAFailedRun) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    // A default FieldValue is Null, which fails the run after overwriting was agreed to. The
    // earlier file survives because new content takes its place only at the end.
    layer->Data()->AddFeature({FieldValue{}}, FixedPolyline({}));
    platform.files->files[kTarget] = "old";
    platform.messageBox->yesNoAnswer = msgbox::kYes;
    ExportTXT(dialog);
    EXPECT_EQ(Report(), ReportOf("ExportTXT  ", errors::kInvalidUseOfNull, "Invalid use of Null"));
    EXPECT_EQ(Output(), "old");
    EXPECT_EQ(platform.files->discarded, 1);
}

// No question was asked, so the output gets no leave to replace a file.
TEST_F(ExportTXTTest, NoFileThereMeansNothingMayBeReplaced) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    ExportTXT(dialog);
    EXPECT_EQ(platform.files->replaceExisting, std::vector<bool>{false});
}

// The parameter is the number of the write that fails, or 0 for the close. A run over two features
// writes three times: the header and a line for each.
class WriteFailure : public ExportTXTTest, public ::testing::WithParamInterface<int> {};

TEST_P(WriteFailure, EndsInTheErrorRouteWithTheFileClosed) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    layer->Data()->AddFeature({int32_t{1}}, FixedPolyline({}));
    layer->Data()->AddFeature({int32_t{2}}, FixedPolyline({}));
    const int failAt = GetParam();
    if (failAt == 0) {
        platform.files->failAtClose = true;
    } else {
        platform.files->failAtWrite = failAt;
    }
    ExportTXT(dialog);
    const std::string what = failAt == 0 ? "closing " : "writing ";
    EXPECT_EQ(Report(), ReportOf("ExportTXT  ", 61, "Disk full while " + what + kTarget));
    EXPECT_EQ(platform.files->openOutputs, 0);
    EXPECT_EQ(platform.screen->pointer, 0);
}

INSTANTIATE_TEST_SUITE_P(EachWriteAndTheClose, WriteFailure, ::testing::Values(1, 2, 3, 0),
                         [](const auto& param) {
                             return param.param == 0 ? std::string("Close")
                                                     : "Write" + std::to_string(param.param);
                         });

TEST_F(ExportTXTTest, FileThatCannotBeCreatedIsReported) {
    UseLayer(LayerKind::Polyline, gt::kPolyline, {});
    platform.saveDialog->answer = "/missing/out.txt";
    ExportTXT(dialog);
    EXPECT_EQ(Report(), ReportOf("ExportTXT  ", 76, "Path not found: /missing/out.txt"));
}

} // namespace
} // namespace tarnwick
