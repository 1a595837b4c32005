// Runs driven as a host drives them, each in a context of its own: at the same time on several
// threads, set up together on one thread, or begun on one thread and finished on another, each
// puts out exactly what it does alone.

#include "command/ClassFactory.h"
#include "command/Identity.h"
#include "command/Mod_PublicFunctions.h"
#include "dialog/FrmExportDialog.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/RunContext.h"
#include "platform/sheet/SheetApplication.h"
#include "tests/support/Fakes.h"
#include "tests/support/FixedShape.h"
#include "tests/support/MapFixtures.h"
#include "tests/support/ScratchFolder.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
namespace gt = geometry_type;

// A point one run reaches and another waits for, so that the runs overlap where the test says;
// a wait gives up after a while rather than hang the suite.
class Gate {
public:
    void Open() {
        if (!opened_.exchange(true)) {
            promise_.set_value();
        }
    }
    void Wait() {
        if (future_.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            timedOut = true;
        }
    }
    std::atomic<bool> timedOut{false};

private:
    std::atomic<bool> opened_{false};
    std::promise<void> promise_;
    std::shared_future<void> future_ = promise_.get_future().share();
};

// Counts progress like the fake screen, and at one count opens a gate and waits at another.
class GatedScreen final : public IScreen {
public:
    void SetMousePointer(int16_t p) override { pointer = p; }
    int16_t MousePointer() override { return pointer; }
    void Progress(int64_t done) override {
        lastProgress = done;
        if (done == gateAt && reached && awaited) {
            reached->Open();
            awaited->Wait();
        }
    }
    int16_t pointer = pointer::kDefault;
    int64_t lastProgress = -1;
    int64_t gateAt = -1;
    Gate* reached = nullptr;
    Gate* awaited = nullptr;
};

// Opens a gate once the report is recorded.
class GatedRecorder final : public ICallStackRecorder {
public:
    explicit GatedRecorder(std::shared_ptr<FakeRecorder> inner) : inner_(std::move(inner)) {}
    void RecordReport(const std::string& text) override {
        inner_->RecordReport(text);
        if (recorded) {
            recorded->Open();
        }
    }
    void SetReportFlag(bool flag) override { inner_->SetReportFlag(flag); }
    Gate* recorded = nullptr;

private:
    std::shared_ptr<FakeRecorder> inner_;
};

enum class Writer { Workbook = 0, Xml = 1, Text = 2 };

struct RunCase {
    std::string layer;
    LayerKind kind;
    Writer writer;
    bool vertices;
    int features;
    int failingAt; // -1: none
    int threads;
    std::string target; // a name in the scratch folder for a workbook, else a fake file's path
};

std::vector<PointZM> VerticesOf(int i) {
    std::vector<PointZM> vertices;
    for (int v = 0; v < 1 + i % 4; ++v) {
        vertices.push_back(PointZM{i + v * 0.5, -i / 4.0 + v, v * 1e-3, std::nan("")});
    }
    return vertices;
}

memory::ShapeFactory ShapeOf(LayerKind kind, int i) {
    switch (kind) {
    case LayerKind::Point:
        return FixedSinglePoint(PointZM{i * 1.25, i * -3.5, 7, std::nan("")});
    case LayerKind::Polyline:
        return FixedPolyline({0, i * 0.75, 0, 0, VerticesOf(i)});
    case LayerKind::Polygon:
        break;
    }
    return FixedPolygon({i * 10.5, i * 0.4, i / 3.0, -i / 5.0, VerticesOf(i)});
}

struct Outcome {
    std::string output;
    bool putInPlace = false;
    std::string report;
    std::vector<std::string> boxes;
    int64_t progress = -1;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "{" << o.output.size() << " bytes" << (o.putInPlace ? ", in place" : "") << ", progress "
        << o.progress << ", " << o.boxes.size() << " boxes, report:\n"
        << o.report << "}";
}

// One run as a host makes it: its own context and platform, a map of one layer, the command
// created through the class factory, the dialog filled in as a user would, then Export.
class HostedRun {
public:
    HostedRun(RunCase runCase, const ScratchFolder& folder) : runCase_(std::move(runCase)) {
        static const int32_t shapeTypes[] = {gt::kPoint, gt::kPolyline, gt::kPolygon};
        auto layer = memory::MakeFeatureLayer(
            runCase_.layer, shapeTypes[static_cast<int>(runCase_.kind)],
            {{"OBJECTID", field_type::kOID}, {"NAME"}, {"VALUE", field_type::kDouble}});
        for (int i = 0; i < runCase_.features; ++i) {
            memory::ShapeFactory shape = ShapeOf(runCase_.kind, i);
            if (i == runCase_.failingAt) {
                shape = [this]() -> std::shared_ptr<IGeometry> {
                    if (awaitBeforeFailing) {
                        awaitBeforeFailing->Wait();
                    }
                    Raise(errors::kMapDataError, "Map", "The map has no shape for this feature");
                };
            }
            layer->Data()->AddFeature(
                {int32_t{i}, FieldValue(runCase_.layer + std::to_string(i)), i / 8.0}, shape);
        }
        map_ = memory::MakeMapApplication({Layer("Other", gt::kPoint), layer});
        target_ =
            runCase_.writer == Writer::Workbook ? folder.Path(runCase_.target) : runCase_.target;

        platform_.services.exportThreads = runCase_.threads;
        platform_.services.createExcelApplication = [] { return sheet::CreateSheetApplication(); };
        platform_.Install();
        auto recorder = std::make_shared<GatedRecorder>(platform_.recorder);
        recorder_ = recorder.get();
        platform_.context.services.createCallStackRecorder = [recorder] { return recorder; };
        platform_.context.services.screen = screen_;
        platform_.saveDialog->answer = target_;
    }

    // Everything before Export: the host's calls into the command, then the user's part.
    void Start() {
        RunContextBinding binding(platform_.context);
        command_ = CreateObject(identity::kProgId);
        command_->OnCreate(map_.application);
        if (!command_->Enabled()) {
            throw std::runtime_error("the command is not enabled");
        }
        command_->OnClick();
        FrmExportDialog& dialog = ExportDialogInstance();
        dialog.ClickLayerType(static_cast<int>(runCase_.kind));
        dialog.TypeLayerText(runCase_.layer);
        dialog.CboPolygonLayer_Click();
        if (dialog.CurrentLayer == nullptr || dialog.CurrentLayer->Name() != runCase_.layer) {
            throw std::runtime_error("the layer was not chosen");
        }
        dialog.SetCheck(dialog.ChkArea, true);
        dialog.SetCheck(dialog.ChkPerimeter, true);
        dialog.SetCheck(dialog.ChkCentroidCoordinates, true);
        dialog.SetCheck(dialog.chkPointsCoordinates, runCase_.vertices);
        for (int32_t i = 0; i < dialog.LstFields.ListCount(); ++i) {
            dialog.SetFieldChecked(i, true);
        }
        dialog.ClickExportOption(static_cast<int>(runCase_.writer));
    }

    void Export() {
        RunContextBinding binding(platform_.context);
        FrmExportDialog& dialog = ExportDialogInstance();
        dialog.CmdExport_Click();
        dialog.CmdCancel_Click();
    }

    Outcome Result() const {
        Outcome outcome;
        if (runCase_.writer == Writer::Workbook) {
            std::ifstream file(target_, std::ios::binary);
            outcome.putInPlace = file.is_open();
            std::ostringstream bytes;
            bytes << file.rdbuf();
            outcome.output = bytes.str();
        } else {
            const auto& written = platform_.files->written;
            const auto found = written.find(target_);
            outcome.output = found == written.end() ? "<nothing written>" : found->second;
            outcome.putInPlace = platform_.files->files.count(target_) == 1;
        }
        const auto& reports = platform_.recorder->reports;
        outcome.report = reports.empty() ? "<no report>" : reports.back();
        for (const ShownBox& box : platform_.messageBox->shown) {
            outcome.boxes.push_back(box.title + ": " + box.prompt);
        }
        outcome.progress = screen_->lastProgress;
        return outcome;
    }

    // The run's gates: its screen opens `reached` at that feature and waits for `awaited`; its
    // failing feature waits for `awaitBeforeFailing`; its recorder opens `recorded`.
    void PauseAt(int64_t feature, Gate& reached, Gate& awaited) {
        screen_->gateAt = feature;
        screen_->reached = &reached;
        screen_->awaited = &awaited;
    }
    void OpenOnReport(Gate& recorded) { recorder_->recorded = &recorded; }
    Gate* awaitBeforeFailing = nullptr;

private:
    RunCase runCase_;
    FakePlatform platform_{FakePlatform::NotBound{}};
    std::shared_ptr<GatedScreen> screen_ = std::make_shared<GatedScreen>();
    GatedRecorder* recorder_ = nullptr;
    memory::MemoryMapFixture map_;
    std::string target_;
    std::shared_ptr<ICommand> command_;
};

// Polygons to XML failing in the middle on two threads, points with vertices to text on one,
// lines with vertices to a workbook on three.
const RunCase kFailingXml{"Parcels", LayerKind::Polygon, Writer::Xml, false, 1500, 700,
                          2,         "/out/parcels.xml"};
const RunCase kPointsText{"Wells", LayerKind::Point, Writer::Text, true, 2000, -1,
                          1,       "/out/wells.txt"};
const RunCase kLinesWorkbook{"Roads", LayerKind::Polyline, Writer::Workbook, true, 800, -1,
                             3,       "roads.xlsx"};

class RunContextTest : public ::testing::Test {
protected:
    Outcome Alone(const RunCase& runCase) {
        ScratchFolder own;
        HostedRun run(runCase, own);
        run.Start();
        run.Export();
        return run.Result();
    }
    ScratchFolder folder;
};

TEST_F(RunContextTest, RunsAtOnceOnSeveralThreadsPutOutWhatEachDoesAlone) {
    const Outcome failingAlone = Alone(kFailingXml);
    const Outcome pointsAlone = Alone(kPointsText);
    const Outcome linesAlone = Alone(kLinesWorkbook);
    ASSERT_NE(failingAlone.report, "<no report>");
    EXPECT_FALSE(failingAlone.putInPlace);
    EXPECT_EQ(failingAlone.progress, 700) << "the features before the failing one are done";
    EXPECT_EQ(pointsAlone.report, "<no report>");
    EXPECT_TRUE(pointsAlone.putInPlace);
    EXPECT_EQ(pointsAlone.progress, 2000);
    EXPECT_TRUE(linesAlone.putInPlace);
    EXPECT_EQ(linesAlone.progress, 800);

    HostedRun failing(kFailingXml, folder), points(kPointsText, folder),
        lines(kLinesWorkbook, folder);
    // All set up on this thread, one after the other: none may see another's map or dialog.
    failing.Start();
    points.Start();
    lines.Start();
    // The points run stops halfway until the failing run has recorded its report, and the
    // failing feature is read only once the points run is halfway: the report is made while
    // the points run is in the middle of its features.
    Gate pointsHalfway, failingReported;
    points.PauseAt(1000, pointsHalfway, failingReported);
    failing.awaitBeforeFailing = &pointsHalfway;
    failing.OpenOnReport(failingReported);

    std::thread first([&] { failing.Export(); });
    std::thread second([&] { points.Export(); });
    std::thread third([&] { lines.Export(); });
    first.join();
    second.join();
    third.join();
    EXPECT_FALSE(pointsHalfway.timedOut || failingReported.timedOut) << "the runs did not overlap";

    EXPECT_EQ(failing.Result(), failingAlone);
    EXPECT_EQ(points.Result(), pointsAlone);
    EXPECT_EQ(lines.Result(), linesAlone);
    EXPECT_FALSE(ExportDialogExists()) << "a run's dialog went into this thread's own context";
    EXPECT_EQ(gApplication(), nullptr);
}

TEST_F(RunContextTest, ARunBegunOnOneThreadIsFinishedOnAnother) {
    for (const RunCase* runCase : {&kFailingXml, &kLinesWorkbook}) {
        SCOPED_TRACE(runCase->layer);
        const Outcome alone = Alone(*runCase);
        HostedRun run(*runCase, folder);
        std::thread([&] { run.Start(); }).join();
        std::thread([&] { run.Export(); }).join();
        EXPECT_EQ(run.Result(), alone);
    }
}

TEST(RunContextBinding, AContextStillBoundOnAnotherThreadIsRefusedUntilLetGo) {
    RunContext context;
    std::promise<void> bound, release;
    std::thread holder([&] {
        RunContextBinding binding(context);
        bound.set_value();
        release.get_future().wait();
    });
    bound.get_future().wait();
    EXPECT_THROW(RunContextBinding{context}, std::logic_error);
    release.set_value();
    holder.join();

    RunContextBinding binding(context);
    EXPECT_EQ(&CurrentRunContext(), &context);
}

TEST(RunContextBinding, BindingsNestAndEndInAnyOrder) {
    RunContext& own = CurrentRunContext();
    RunContext older, newer;
    auto first = std::make_unique<RunContextBinding>(older);
    {
        RunContextBinding inner(newer);
        EXPECT_EQ(&CurrentRunContext(), &newer);
        // A host may make a new session before the old one goes: the old binding ends first.
        first.reset();
        EXPECT_EQ(&CurrentRunContext(), &newer);
    }
    EXPECT_EQ(&CurrentRunContext(), &own);
}

// Tells, as it goes, what it was and whether the context's services were still there.
struct Goes {
    std::string* log = nullptr;
    std::string name;
    const PlatformServices* services = nullptr;
    ~Goes() {
        if (log != nullptr) {
            *log += name + (services->screen ? " with the screen; " : " without it; ");
        }
    }
};
struct First : Goes {};
struct Second : Goes {};

TEST(RunContext, EachPartKeepsOneStateAContextThatGoesLastMadeFirstBeforeTheServices) {
    std::string log;
    {
        RunContext context, other;
        context.services.screen = std::make_shared<testing::FakeScreen>();
        First& first = context.Kept<First>();
        Second& second = context.Kept<Second>();
        for (Goes* goes : std::initializer_list<Goes*>{&first, &second}) {
            goes->log = &log;
            goes->name = goes == &first ? "first" : "second";
            goes->services = &context.services;
        }
        EXPECT_EQ(&context.Kept<First>(), &first) << "the same state at each asking";
        EXPECT_NE(&other.Kept<First>(), &first) << "each context its own";
        EXPECT_EQ(other.Kept<First>().log, nullptr) << "made value-initialized";
    }
    EXPECT_EQ(log, "second with the screen; first with the screen; ");
}

} // namespace
} // namespace tarnwick
