// A run on several threads puts out exactly what the run on one thread does: the same bytes or
// cells, the same progress, and on a failing feature the same report with the same features
// before it, for every writer and layer kind.

#include "dialog/Writers.h"
#include "platform/Error.h"
#include "platform/sheet/SheetApplication.h"
#include "platform/sheet/SheetInspector.h"
#include "tests/export/ExportFixture.h"
#include "tests/support/ScratchFolder.h"

#include <cmath>
#include <ostream>
#include <sstream>
#include <variant>

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
namespace gt = geometry_type;

// The order is fixed by PrintTo, which uses the value as an index into its table of names.
enum class Writer { Text, Xml, Workbook };

// The case lists fill these members by position, so a new one belongs at the end with a default;
// anywhere else it would shift the meaning of the existing initializers.
struct RunCase {
    Writer writer;
    // Used as an index both in PrintTo and in SetUp, whose tables take points as 0, lines as 1 and
    // polygons as 2.
    LayerKind kind;
    bool vertices;
    bool failing; // a feature in the middle has no shape the map can make
    // A feature before the failing one holds more vertices than a batch keeps the lines of: its
    // lines are written a few megabytes at a time, by its worker in its batch's turn.
    bool manyVertices = false;
    // The cursor fails as it would hand out the failing feature, instead of its shape.
    bool cursorFailing = false;
};

// Serves as the test's name too, so it may put out only letters and digits and has to differ
// between the cases of one suite. A text run over points that fails at the cursor becomes
// "TextPointsFailingInTheMiddleAtTheCursor".
void PrintTo(const RunCase& c, std::ostream* os) {
    static const char* const writers[] = {"Text", "Xml", "Workbook"};
    static const char* const kinds[] = {"Points", "Lines", "Polygons"};
    *os << writers[static_cast<int>(c.writer)] << kinds[static_cast<int>(c.kind)]
        << (c.vertices ? "WithVertices" : "") << (c.failing ? "FailingInTheMiddle" : "")
        << (c.manyVertices ? "AfterAFeatureOfManyVertices" : "")
        << (c.cursorFailing ? "AtTheCursor" : "");
}

// More features than a few batches hold, so that several workers take part.
constexpr int kFeatures = 1500;
// Counted from 0, so it is also the number of features before the failing one, which the test
// expects as the last progress. The message raised in SetUp spells the number out and has to
// change with it.
constexpr int kFailing = 777;
// Has to stay below kFailing, so that the large feature comes before the failure and its lines
// belong to the expected output.
constexpr int kManyVertices = 600;

// Yields 0 to 5 vertices, so every sixth feature has none. For i = 8 there are two, at x 8 and
// 8.25, with the third value 0 and 1e-7; the last value is NaN throughout.
std::vector<PointZM> VerticesOf(int i) {
    std::vector<PointZM> vertices;
    for (int v = 0; v < i % 6; ++v) {
        vertices.push_back(PointZM{i + v * 0.25, -i / 3.0 + v, v * 1e-7, std::nan("")});
    }
    return vertices;
}

// The shape depends on the kind and the index alone, so a difference between runs cannot come from
// the data.
memory::ShapeFactory ShapeOf(LayerKind kind, int i) {
    const std::vector<PointZM> vertices = VerticesOf(i);
    switch (kind) {
    case LayerKind::Point:
        // Single points and multipoints mixed, as a point layer may hold both.
        if (i % 3 != 0) {
            return FixedSinglePoint(PointZM{i * 1.5, i * -2.125, 3, std::nan("")});
        }
        // Only multiples of 3 get here, for which i % 6 is 0 or 3: multipoints without a point
        // alternate with those of three.
        return FixedMultipoint(vertices);
    case LayerKind::Polyline:
        return FixedPolyline({0, i * 0.1, 0, 0, vertices});
    case LayerKind::Polygon:
        break;
    }
    // Stands after the switch so that every path returns a shape. The 1e-9 keeps the first value
    // above zero even for feature 0.
    return FixedPolygon({i * 12.5 + 1e-9, i * 0.3, i / 7.0, -i / 9.0, vertices});
}

class FeatureRunTest : public ExportFixture, public ::testing::WithParamInterface<RunCase> {
protected:
    // Fills the layer and ticks the options once per case; the runs of a test then share this
    // layer and dialog and differ in their thread count and target file.
    void SetUp() override {
        const RunCase c = GetParam();
        static const int32_t shapeTypes[] = {gt::kPoint, gt::kPolyline, gt::kPolygon};
        UseLayer(c.kind, shapeTypes[static_cast<int>(c.kind)],
                 {{"NAME"}, {"VALUE", field_type::kDouble}});
        for (int i = 0; i < kFeatures; ++i) {
            memory::ShapeFactory shape = ShapeOf(c.kind, i);
            if (c.manyVertices && i == kManyVertices) {
                std::vector<PointZM> many;
                // The remainder is taken before the multiplication: v = 1000 gives 23 * 1.25 =
                // 28.75.
                for (int v = 0; v < 300000; ++v) {
                    many.push_back(PointZM{v * 0.5, v % 977 * 1.25, std::nan(""), std::nan("")});
                }
                // Replaces the shape by a line whatever the layer's kind, so manyVertices fits
                // polyline cases only.
                shape = FixedPolyline({0, 0, 0, 0, many});
            }
            // The error comes when this factory is called, not when it is assigned here. A cursor
            // failure leaves the feature its ordinary shape, so that the two kinds of failure stay
            // apart.
            if (c.failing && !c.cursorFailing && i == kFailing) {
                shape = []() -> std::shared_ptr<IGeometry> {
                    Raise(errors::kMapDataError, "Map", "The map has no shape for feature 777");
                };
            }
            // Every tenth name is null. The others hold a letter of two UTF-8 bytes and a markup
            // character, so feature 13 is "né<13" and exercises the writers' escaping.
            const FieldValue name =
                i % 10 == 0 ? FieldValue(Null{}) : FieldValue("n\xc3\xa9<" + std::to_string(i));
            layer->Data()->AddFeature({int32_t{i}, name, i / 64.0}, shape);
        }
        if (c.cursorFailing) {
            layer->Data()->FailAtFeature(kFailing);
        }
        Tick(dialog.ChkArea);
        Tick(dialog.ChkPerimeter);
        Tick(dialog.ChkCentroidCoordinates);
        if (c.vertices) {
            Tick(dialog.chkPointsCoordinates);
        }
        SelectField("NAME");
        SelectField("VALUE");
        // Keeps hold of the application a run creates, so that Cells can read its sheet after the
        // export has returned. The next workbook run replaces it.
        platform.services.createExcelApplication = [this] {
            application = sheet::CreateSheetApplication();
            return application;
        };
    }

    struct Outcome {
        std::string output;
        std::string report;
        int64_t progress = 0;
        bool operator==(const Outcome&) const = default;
    };

    // Clears what the previous run left in the shared recorder and screen before exporting;
    // otherwise an old report or progress could pass for this run's.
    Outcome RunOn(int threads) {
        platform.services.exportThreads = threads;
        platform.Install();
        platform.recorder->reports.clear();
        // No count of features is negative, so a run that never sets the progress stands out.
        platform.screen->lastProgress = -1;
        // Each thread count has its own target, such as "out4.xls", so one run's output cannot be
        // taken for another's.
        const std::string target = folder.Path("out" + std::to_string(threads) + ".xls");
        platform.saveDialog->answer = target;
        switch (GetParam().writer) {
        case Writer::Text:
            ExportTXT(dialog);
            break;
        case Writer::Xml:
            ExportGoogleMapXML(dialog);
            break;
        case Writer::Workbook:
            ExportExcell(dialog);
            break;
        }
        Outcome outcome;
        outcome.output =
            GetParam().writer == Writer::Workbook ? Cells() : platform.files->written[target];
        outcome.report = Report();
        outcome.progress = platform.screen->lastProgress;
        return outcome;
    }

    // Every cell with its value and format, whether the workbook was saved or not.
    std::string Cells() const {
        const sheet::SheetInspector sheet(application);
        std::ostringstream text;
        for (int32_t row = 1; row <= sheet.LastRow(); ++row) {
            for (int32_t column = 1; column <= sheet.LastColumn(); ++column) {
                const sheet::CellSnapshot cell = sheet.Cell(row, column);
                std::visit(
                    [&](const auto& v) {
                        using V = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<V, Null>) {
                            text << "-";
                        } else if constexpr (std::is_same_v<V, Date>) {
                            // A date counts only as being one; its value takes no part in the
                            // comparison.
                            text << "date";
                        } else {
                            text << v;
                        }
                    },
                    cell.value);
                text << '|' << cell.numberFormat << (cell.bold ? "|b" : "") << '\t';
            }
            text << '\n';
        }
        return text.str();
    }

    ScratchFolder folder;
    std::shared_ptr<excel::IApplication> application;
};

TEST_P(FeatureRunTest, SeveralThreadsPutOutWhatOneThreadDoes) {
    const Outcome one = RunOn(1);
    const Outcome several = RunOn(4);
    const Outcome many = RunOn(9);
    if (GetParam().failing) {
        EXPECT_NE(one.report, "<no report>");
        EXPECT_EQ(one.progress, kFailing) << "the features before the failing one are done";
    } else {
        EXPECT_EQ(one.report, "<no report>");
        EXPECT_EQ(one.progress, kFeatures);
    }
    // Two empty outputs would compare equal, so the run on one thread must have produced
    // something, even when it fails.
    EXPECT_FALSE(one.output.empty());
    EXPECT_TRUE(one == several) << "4 threads";
    // The members are compared singly as well, to show which of them differs.
    EXPECT_EQ(one.output, several.output);
    EXPECT_EQ(one.report, several.report);
    EXPECT_EQ(one.progress, several.progress);
    EXPECT_TRUE(one == many) << "9 threads";
}

// Gives 39 cases: for each of the three writers, twelve from kind, vertices and failure, and one
// that fails at the cursor.
std::vector<RunCase> AllCases() {
    std::vector<RunCase> cases;
    for (Writer writer : {Writer::Text, Writer::Xml, Writer::Workbook}) {
        for (LayerKind kind : {LayerKind::Point, LayerKind::Polyline, LayerKind::Polygon}) {
            for (bool vertices : {false, true}) {
                for (bool failing : {false, true}) {
                    cases.push_back({writer, kind, vertices, failing});
                }
            }
        }
        // The failing flag is set along with cursorFailing, because the test decides by it whether
        // to expect a report.
        cases.push_back({writer, LayerKind::Point, false, true, false, true});
    }
    return cases;
}

std::vector<RunCase> ManyVerticesCases() {
    std::vector<RunCase> cases;
    for (Writer writer : {Writer::Text, Writer::Xml}) {
        for (bool failing : {false, true}) {
            cases.push_back({writer, LayerKind::Polyline, true, failing, true});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ManyVertices, FeatureRunTest, ::testing::ValuesIn(ManyVerticesCases()),
                         [](const ::testing::TestParamInfo<RunCase>& param) {
                             std::ostringstream name;
                             PrintTo(param.param, &name);
                             return name.str();
                         });

INSTANTIATE_TEST_SUITE_P(EveryWriterKindAndFailure, FeatureRunTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<RunCase>& param) {
                             std::ostringstream name;
                             PrintTo(param.param, &name);
                             return name.str();
                         });

} // namespace
} // namespace tarnwick
