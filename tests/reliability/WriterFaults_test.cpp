// The output failing at each single write in turn and at the close, for both text writers on one
// thread and on several (whose writer puts out several features' lines in one write), and the
// workbook's save failing: every time the error route is taken with the platform's error, the
// file is discarded, the report names the file, and nothing is written after the failure.

#include "dialog/Writers.h"
#include "platform/sheet/SheetApplication.h"
#include "tests/export/ExportFixture.h"

#include <cctype>

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
namespace gt = geometry_type;

struct Writer {
    const char* name;
    void (*run)(FrmExportDialog&);
    const char* entry; // its call-stack entry in the report
    int writes;        // lines of the small layer's file
};

// Header, then a line per vertex.
const Writer kTxt{"ExportTXT", ExportTXT, "ExportTXT  ", 5};
// Declaration, root, per feature its element, vertices and end tag, end of root.
const Writer kXml{"ExportGoogleMapXML", ExportGoogleMapXML, "ExportGoogleMapXML  ", 11};

struct Fault {
    Writer writer;
    int failAtWrite; // 0: every write succeeds
    bool failAtClose;
    int threads = 1;
};

void PrintTo(const Writer& writer, std::ostream* os) {
    *os << writer.name;
}

void PrintTo(const Fault& fault, std::ostream* os) {
    *os << fault.writer.name << " write " << fault.failAtWrite << " close " << fault.failAtClose
        << " threads " << fault.threads;
}

class WriterFaults : public ExportFixture {
protected:
    void SmallLayer() {
        UseLayer(LayerKind::Polyline, gt::kPolyline, {{"NAME"}});
        layer->Data()->AddFeature({int32_t{1}, std::string("Mill Lane")},
                                  FixedPolyline({0, 3, 0, 0, {{0, 0, 0, 0}, {3, 0, 0, 0}}}));
        layer->Data()->AddFeature({int32_t{2}, std::string("High Street")},
                                  FixedPolyline({0, 4, 0, 0, {{0, 0, 0, 0}, {0, 4, 0, 0}}}));
        Tick(dialog.chkPointsCoordinates);
        SelectField("NAME");
    }
};

class CleanRun : public WriterFaults, public ::testing::WithParamInterface<Writer> {};

TEST_P(CleanRun, WritesAsManyLinesAsTheTableOfFaultsCovers) {
    SmallLayer();
    GetParam().run(dialog);
    EXPECT_EQ(Report(), "<no report>");
    EXPECT_EQ(platform.files->writes, GetParam().writes);
    EXPECT_EQ(platform.files->openOutputs, 0);
}

INSTANTIATE_TEST_SUITE_P(Writers, CleanRun, ::testing::Values(kTxt, kXml),
                         [](const auto& param) { return std::string(param.param.name); });

class EachFault : public WriterFaults, public ::testing::WithParamInterface<Fault> {};

TEST_P(EachFault, TakesTheErrorRouteWithTheFileClosedAndNamed) {
    const Fault fault = GetParam();
    platform.services.exportThreads = fault.threads;
    platform.Install();
    SmallLayer();
    platform.files->failAtWrite = fault.failAtWrite;
    platform.files->failAtClose = fault.failAtClose;
    fault.writer.run(dialog);

    // After a failed write the file is discarded, never closed: the close cannot fail too.
    const std::string description = fault.failAtWrite != 0
                                        ? std::string("Disk full while writing ") + kTarget
                                        : std::string("Disk full while closing ") + kTarget;
    EXPECT_EQ(Report(), ReportOf(fault.writer.entry, errors::kDiskFull, description));
    EXPECT_EQ(platform.recorder->reports.size(), 1u);
    EXPECT_EQ(platform.files->openOutputs, 0) << "the file is closed";
    EXPECT_EQ(platform.files->files.count(kTarget), 0u) << "nothing took the target's place";
    EXPECT_EQ(platform.files->writes,
              fault.failAtWrite != 0 ? fault.failAtWrite : fault.writer.writes)
        << "nothing is written after the failure";
    EXPECT_EQ(platform.screen->pointer, pointer::kDefault);
    EXPECT_TRUE(platform.messageBox->shown.empty());
}

std::vector<Fault> EveryFault() {
    std::vector<Fault> faults;
    for (const Writer& writer : {kTxt, kXml}) {
        for (int threads : {1, 3}) {
            for (int write = 1; write <= writer.writes; ++write) {
                faults.push_back({writer, write, false, threads});
            }
            faults.push_back({writer, 0, true, threads});
            faults.push_back({writer, 3, true, threads});
        }
    }
    return faults;
}

INSTANTIATE_TEST_SUITE_P(Writers, EachFault, ::testing::ValuesIn(EveryFault()),
                         [](const auto& param) {
                             const Fault& f = param.param;
                             std::string name = f.writer.name;
                             if (f.failAtWrite != 0) {
                                 name += "_Write" + std::to_string(f.failAtWrite);
                             }
                             if (f.failAtClose) {
                                 name += f.failAtWrite ? "AndClose" : "_Close";
                             }
                             return f.threads == 1
                                        ? name
                                        : name + "_" + std::to_string(f.threads) + "Threads";
                         });

// The folder of a save that fails: /proc and /sys refuse new files even to root.
class WorkbookSaveFailure : public WriterFaults,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(WorkbookSaveFailure, TakesTheErrorRouteNamingTheFile) {
    std::shared_ptr<excel::IApplication> application;
    platform.services.createExcelApplication = [&] {
        application = sheet::CreateSheetApplication();
        return application;
    };
    platform.Install();
    SmallLayer();
    platform.saveDialog->answer = GetParam();
    ExportExcell(dialog);
    // The report up to the folder's name and the system's reason, which vary.
    const std::string whole =
        ReportOf("ExportExcell  ", errors::kSpreadsheetError,
                 "Cannot save '" + std::string(GetParam()) + "': the folder '");
    const std::string start = whole.substr(0, whole.size() - 4);
    EXPECT_EQ(Report().substr(0, start.size()), start);
    EXPECT_EQ(platform.recorder->reports.size(), 1u);
    EXPECT_EQ(platform.screen->pointer, pointer::kDefault);
}

INSTANTIATE_TEST_SUITE_P(KernelFolders, WorkbookSaveFailure,
                         ::testing::Values("/proc/out.xls", "/proc/out.xlsx", "/sys/out.xls",
                                           "/sys/kernel/out.xlsx"),
                         [](const auto& param) {
                             std::string name;
                             for (const char* c = param.param; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

} // namespace
} // namespace tarnwick
