// The engine called with a request, as a host without the dialog calls it: the user's names of
// fields resolved or refused before anything is touched, the target refused or replaced as asked,
// several layers to a file each, the progress of the whole export, and a cancelled run that
// leaves the target as it was.

#include "export/Export.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "tests/support/Fakes.h"
#include "tests/support/FixedShape.h"
#include "tests/support/MapFixtures.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
namespace gt = geometry_type;
namespace ft = field_type;

// Builds the layers and the request that the tests then alter, and holds the fake platform whose
// context goes to Export. No dialog is involved, so what a test wants is said in the request.
class ExportTest : public ::testing::Test {
protected:
    // Roads: OBJECTID, NAME (alias "Name"), CODE, and a geometry field the list leaves out.
    std::shared_ptr<memory::MemoryFeatureLayer> Roads(const std::string& name, int features) {
        auto layer = memory::MakeFeatureLayer(name, gt::kPolyline,
                                              {{"OBJECTID", ft::kOID},
                                               {"NAME", ft::kString, "Name"},
                                               {"Shape", ft::kGeometry},
                                               {"CODE", ft::kString}});
        for (int i = 1; i <= features; ++i) {
            // The perimeter is 2.5 times the feature's number, 2.5, 5, 7.5, so rows tell the
            // features apart. The Null fills the place of the geometry field, as values are
            // matched to fields by position.
            layer->Data()->AddFeature(
                {int32_t{i}, "road " + std::to_string(i), Null{}, "c" + std::to_string(i)},
                FixedPolyline({0, 2.5 * i, 0, 0, {{0, 0, 0, 0}, {1, 1, 0, 0}}}));
        }
        return layer;
    }

    // One layer to text, the fields named by the user.
    ExportRequest Request(std::vector<std::shared_ptr<memory::MemoryFeatureLayer>> layers) {
        // Starts from one shared target that refuses an existing file. A test with several layers
        // gives each layer a target of its own.
        ExportRequest request;
        request.map = std::make_shared<memory::MemoryMap>();
        for (const auto& layer : layers) {
            LayerRequest entry;
            entry.layer = layer;
            entry.kind = LayerKind::Polyline;
            entry.naming = FieldNaming::FieldNames;
            request.layers.push_back(entry);
        }
        request.measures.perimeter = true;
        request.format = "txt";
        request.target.path = "/out/roads.txt";
        request.target.whenExists = WhenTargetExists::Refuse;
        return request;
    }

    // The marker keeps a file that is not there apart from one that is empty.
    std::string File(const std::string& path) const {
        const auto found = platform.files->files.find(path);
        return found == platform.files->files.end() ? "<no file>" : found->second;
    }

    FakePlatform platform;
};

TEST_F(ExportTest, FieldNamesAreTheListsByAliasOrByNameInTheListsOrderEachOnce) {
    ExportRequest request = Request({Roads("roads", 1)});
    request.layers[0].identifier = "CODE";
    // "NAME" is a field's own name and "Name" its alias, so both mean one column, which appears
    // once under the alias. CODE was asked for first but comes last, as in the layer, and it also
    // supplies the identifier c1.
    request.layers[0].fields = {{"CODE"}, {"NAME"}, {"Name"}};
    const ExportResult result = Export(request, platform.context);
    // A refused export has no error to describe, so the message tests for one before reading it.
    ASSERT_TRUE(result.Done()) << (result.error ? result.error->Description() : "refused");
    EXPECT_EQ(File("/out/roads.txt"), "ID\tPerimeter\tName\tCODE\r\nc1\t2.5\troad 1\tc1\r\n");
    ASSERT_EQ(result.layers.size(), 1u);
    EXPECT_EQ(result.layers[0].layer, "roads");
    EXPECT_EQ(result.layers[0].features, 1);
    EXPECT_EQ(result.layers[0].rows, 1);
    EXPECT_EQ(result.filesWritten, std::vector<std::string>{"/out/roads.txt"});
}

TEST_F(ExportTest, WithoutAnIdentifierTheFirstListedFieldIsOneAndAllFieldsAreTheList) {
    ExportRequest request = Request({Roads("roads", 1)});
    // With no identifier named, OBJECTID serves as one and still appears as a column of its own.
    // Shape is not in the list and so not in the file.
    request.layers[0].allFields = true;
    ASSERT_TRUE(Export(request, platform.context).Done());
    EXPECT_EQ(File("/out/roads.txt"),
              "ID\tPerimeter\tOBJECTID\tName\tCODE\r\n1\t2.5\t1\troad 1\tc1\r\n");
}

struct RefusedName {
    const char* name;
    // Empty when the case names no identifier and leaves the choice to the export.
    std::optional<std::string> identifier;
    std::vector<FieldChoice> fields;
    Refusal::Reason reason;
    std::string subject;
};

// Gives GoogleTest the case's name to print in place of the struct's bytes.
void PrintTo(const RefusedName& c, std::ostream* os) {
    *os << c.name;
}

class RefusedNames : public ExportTest, public ::testing::WithParamInterface<RefusedName> {};

// A name the list lacks, the geometry field's among them, is found before the Save As, the wait
// cursor or the file, and the result says which and what the list holds.
TEST_P(RefusedNames, EndTheExportBeforeAnythingIsTouched) {
    ExportRequest request = Request({Roads("roads", 2)});
    request.layers[0].identifier = GetParam().identifier;
    request.layers[0].fields = GetParam().fields;
    const ExportResult result = Export(request, platform.context);
    EXPECT_EQ(result.status, ExportStatus::Refused);
    ASSERT_TRUE(result.refusal);
    EXPECT_EQ(result.refusal->reason, GetParam().reason);
    EXPECT_EQ(result.refusal->subject, GetParam().subject);
    EXPECT_EQ(result.refusal->layer, "roads");
    // The list shows the alias where a field has one, so "Name" stands for NAME, and it leaves
    // Shape out.
    EXPECT_EQ(result.refusal->listedFields, (std::vector<std::string>{"OBJECTID", "Name", "CODE"}));
    EXPECT_EQ(platform.files->openOutputs, 0);
    EXPECT_TRUE(platform.screen->history.empty());
    EXPECT_TRUE(platform.recorder->reports.empty());
    EXPECT_TRUE(result.layers.empty());
}

// Shape exists in the layer and is refused all the same, since only listed fields can be named. In
// two of the cases a valid field comes first, which shows that one good name does not let the
// export begin.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedNames,
    ::testing::Values(
        RefusedName{"Identifier", "NOPE", {}, Refusal::Reason::UnknownIdentifier, "NOPE"},
        RefusedName{"GeometryField",
                    std::nullopt,
                    {{"CODE"}, {"Shape"}},
                    Refusal::Reason::UnknownField,
                    "Shape"},
        RefusedName{"FieldAfterAGoodOne",
                    "CODE",
                    {{"Name"}, {"nope"}},
                    Refusal::Reason::UnknownField,
                    "nope"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ExportTest, AnExistingTargetIsRefusedOrReplacedAsTheRequestSays) {
    platform.files->files["/out/roads.txt"] = "precious";
    ExportRequest request = Request({Roads("roads", 1)});
    ExportResult result = Export(request, platform.context);
    EXPECT_EQ(result.status, ExportStatus::Refused);
    EXPECT_EQ(result.refusal->reason, Refusal::Reason::TargetExists);
    EXPECT_EQ(result.refusal->subject, "/out/roads.txt");
    EXPECT_EQ(File("/out/roads.txt"), "precious");
    EXPECT_TRUE(platform.messageBox->shown.empty()) << "nothing is asked";

    // Only the rule for an existing target changes between the two runs, and neither asks: the
    // decision belongs to the request.
    request.target.whenExists = WhenTargetExists::Replace;
    result = Export(request, platform.context);
    EXPECT_TRUE(result.Done());
    EXPECT_EQ(File("/out/roads.txt").substr(0, 4), "ID\tP");
    // There is a single entry for two runs, because the refused one did not get as far as an
    // output.
    EXPECT_EQ(platform.files->replaceExisting, std::vector<bool>{true});
    EXPECT_TRUE(platform.messageBox->shown.empty());
}

// Records what the export tells of its progress, and can cancel it after a count of features.
class RecordedProgress final : public IExportProgress {
public:
    void Started(int64_t total) override { told += "total " + std::to_string(total) + ";"; }
    void LayerStarted(size_t index, const std::string& name) override {
        told += " layer " + std::to_string(index) + " " + name + ":";
    }
    // Sets the flag from inside the call, so the export can notice it before the next feature;
    // with cancelAt at 2 no 3 is recorded.
    void FeaturesDone(int64_t done) override {
        told += " " + std::to_string(done);
        if (done == cancelAt) {
            cancel->store(true);
        }
    }
    std::string told;
    // No count of features is negative, so -1 means no cancelling.
    int64_t cancelAt = -1;
    // Has no effect on an export until a test also gives this pointer to the request, as both must
    // share one flag.
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(ExportTest, SeveralLayersGoToAFileEachAndTheProgressCountsThemAll) {
    ExportRequest request = Request({Roads("north", 2), Roads("south", 3)});
    request.layers[0].target = "/out/roads-north.txt";
    request.layers[1].target = "/out/roads-south.txt";
    auto progress = std::make_shared<RecordedProgress>();
    request.progress = progress;
    const ExportResult result = Export(request, platform.context);
    ASSERT_TRUE(result.Done());
    // The counts run on through the layers: north ends at 2 and south begins at 3, towards one
    // total of 5 told before the first layer.
    EXPECT_EQ(progress->told, "total 5; layer 0 north: 1 2 layer 1 south: 3 4 5");
    EXPECT_EQ(result.filesWritten,
              (std::vector<std::string>{"/out/roads-north.txt", "/out/roads-south.txt"}));
    EXPECT_EQ(File("/out/roads-south.txt"), "ID\tPerimeter\r\n1\t2.5\r\n2\t5\r\n3\t7.5\r\n");
    ASSERT_EQ(result.layers.size(), 2u);
    EXPECT_EQ(result.layers[1].features, 3);
    EXPECT_EQ(result.layers[1].file, "/out/roads-south.txt");
    EXPECT_EQ(platform.screen->lastProgress, -1) << "the progress went to the request's sink";
}

TEST_F(ExportTest, ALayerThatFailsEndsTheExportKeepingTheFilesBeforeIt) {
    auto south = Roads("south", 3);
    // Positions count from zero, so the second of south's three features fails, after one is done.
    south->Data()->FailAtFeature(1);
    ExportRequest request = Request({Roads("north", 2), south, Roads("west", 1)});
    request.layers[0].target = "/out/north.txt";
    request.layers[1].target = "/out/south.txt";
    request.layers[2].target = "/out/west.txt";
    const ExportResult result = Export(request, platform.context);
    EXPECT_EQ(result.status, ExportStatus::Failed);
    ASSERT_TRUE(result.error);
    // The files of completed layers stay, and this list names only those, while the results by
    // layer include the one that failed, with its count up to there.
    EXPECT_EQ(result.filesWritten, std::vector<std::string>{"/out/north.txt"});
    EXPECT_NE(File("/out/north.txt"), "<no file>");
    EXPECT_EQ(File("/out/south.txt"), "<no file>");
    EXPECT_EQ(platform.files->written.count("/out/west.txt"), 0u)
        << "the layer after the failure is not begun";
    ASSERT_EQ(result.layers.size(), 2u);
    EXPECT_EQ(result.layers[1].layer, "south");
    EXPECT_EQ(result.layers[1].features, 1) << "what the failing layer did before it failed";
    ASSERT_EQ(platform.recorder->reports.size(), 1u);
    EXPECT_NE(platform.recorder->reports[0].find("ExportTXT  "), std::string::npos);
    EXPECT_NE(platform.recorder->reports[0].find(result.error->Description()), std::string::npos);
}

TEST_F(ExportTest, ACancelledExportLeavesTheTargetAsItWasAndReportsNothing) {
    // Earlier content is there and the request allows replacing it, so only the cancelling can
    // preserve it.
    platform.files->files["/out/roads.txt"] = "precious";
    ExportRequest request = Request({Roads("roads", 4)});
    request.target.whenExists = WhenTargetExists::Replace;
    auto progress = std::make_shared<RecordedProgress>();
    progress->cancelAt = 2;
    request.progress = progress;
    request.cancel = progress->cancel;
    const ExportResult result = Export(request, platform.context);
    EXPECT_EQ(result.status, ExportStatus::Cancelled);
    // Two features of four are counted before the flag takes effect, and the output begun for them
    // is discarded.
    EXPECT_EQ(progress->told, "total 4; layer 0 roads: 1 2");
    EXPECT_EQ(File("/out/roads.txt"), "precious");
    EXPECT_EQ(platform.files->discarded, 1);
    // A cancelled run has a status of its own and is not an error, so no report is made.
    EXPECT_TRUE(platform.recorder->reports.empty());
    EXPECT_EQ(platform.screen->pointer, pointer::kDefault);
    EXPECT_TRUE(result.filesWritten.empty());
}

} // namespace
} // namespace tarnwick
