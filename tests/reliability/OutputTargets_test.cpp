// Targets that cannot take the file, through the command-line host and real devices: a full
// device, a pipe, a folder that cannot be written, /proc and /sys, a file size limit. Each run
// exits 1 with a message that names the file; none is killed, none reports the file written, and
// a workbook's earlier file stays as it was.

#include "EndToEnd.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::reliability {
namespace {

namespace fs = std::filesystem;

struct Format {
    const char* extension;
    const char* option; // for --format
    bool workbook;
};

void PrintTo(const Format& format, std::ostream* os) {
    *os << format.extension;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The call-stack report, after the one line that leads with its reason.
std::string Report(const std::string& err) {
    const std::string lead = "tarnwick2xl: export failed: ";
    EXPECT_EQ(err.substr(0, lead.size()), lead) << err;
    return err.substr(err.find('\n') + 1);
}

class OutputTargets : public EndToEnd, public ::testing::WithParamInterface<Format> {
public:
    void SetUp() override {
        EndToEnd::SetUp();
        std::string features;
        for (int i = 0; i < 1000; ++i) {
            features += std::string(i ? "," : "") +
                        R"({"type":"Feature","properties":{"name":"well number )" +
                        std::to_string(i) + R"("},"geometry":{"type":"LineString",)" +
                        R"("coordinates":[[5,45],[5.1,45.2],[5.3,45.1]]}})";
        }
        data = FromGeoJson(
            "wells.gpkg", R"({"type":"FeatureCollection","features":[)" + features + "]}", "wells");
    }
    Outcome Export(const std::string& target, const std::string& prefix = "") {
        return Run({data, "-o", target, "--format", GetParam().option, "--all-fields", "--vertices",
                    "--force", "-q"},
                   prefix);
    }
    std::string Name() const { return std::string("out.") + GetParam().extension; }
    // Files the save left in the folder besides those the test made.
    std::vector<std::string> Litter(const std::string& in, const std::vector<std::string>& known) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(in)) {
            const std::string name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) {
                names.push_back(name);
            }
        }
        return names;
    }

    std::string data;
};

TEST_P(OutputTargets, DeviceIsRefusedAndStaysADevice) {
    if (GetParam().workbook) {
        // A pipe first: a workbook saved by renaming over it would as well replace /dev/full.
        const std::string pipe = Path("pipe");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
        const Outcome run = Export(pipe);
        ASSERT_TRUE(EndedWith(run, {1}));
        EXPECT_NE(run.err.find("Cannot save '" + pipe + "': it is a pipe, not an ordinary file."),
                  std::string::npos)
            << run.err;
        ASSERT_TRUE(fs::is_fifo(pipe));
    }
    const Outcome run = Export("/dev/full");
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_EQ(Count(Report(run.err), "'/dev/full'"), 1u) << run.err;
    EXPECT_NE(run.err.find("'/dev/full': it is a device, not an ordinary file"), std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_P(OutputTargets, FolderThatCannotBeWrittenFailsTheExport) {
    const std::string readOnly = Path("read-only");
    fs::create_directory(readOnly);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    // Root writes anywhere; an unprivileged user is what the folder refuses.
    std::string prefix;
    if (::access(readOnly.c_str(), W_OK) == 0) {
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
        const Outcome probe = Shell(prefix + " test -w " + Quote(readOnly), Path("probe.txt"));
        if (probe.status != 1) {
            GTEST_SKIP() << "no user here for whom the folder is read-only: " << probe.err;
        }
    }
    const std::string target = readOnly + "/" + Name();
    const Outcome run = Export(target, prefix);
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_NE(run.err.find("'" + target + "'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(readOnly));
}

TEST_P(OutputTargets, FoldersOfTheKernelRefuseEvenRoot) {
    for (const std::string folderOfKernel : {"/proc", "/sys", "/proc/self"}) {
        const std::string target = folderOfKernel + "/" + Name();
        const Outcome run = Export(target);
        EXPECT_TRUE(EndedWith(run, {1})) << target;
        EXPECT_NE(run.err.find("'" + target + "'"), std::string::npos) << run.err;
    }
}

TEST_P(OutputTargets, FileSizeLimitIsAReportedWriteFailureThatKeepsTheEarlierFile) {
    const std::string target = Path(Name());
    WriteFile(target, "the user's earlier file");
    // Each file the process writes stops at 32 KiB: every output of this layer is larger.
    const Outcome run = Export(target, "prlimit --fsize=32768");
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_NE(run.err.find("'" + target + "'"), std::string::npos) << run.err;
    EXPECT_EQ(Count(Report(run.err), "File too large"), 1u) << run.err;
    EXPECT_EQ(ReadFile(target), "the user's earlier file");
    EXPECT_EQ(
        Litter(folder, {"wells.gpkg", "wells.source.geojson", "ogr2ogr.txt", "stderr.txt", Name()}),
        std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Formats, OutputTargets,
                         ::testing::Values(Format{"txt", "txt", false}, Format{"xml", "xml", false},
                                           Format{"xls", "excel", true},
                                           Format{"xlsx", "excel", true}),
                         [](const auto& param) { return std::string(param.param.extension); });

} // namespace
} // namespace tarnwick::reliability
