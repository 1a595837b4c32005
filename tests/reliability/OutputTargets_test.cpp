// Targets that cannot take the file, through the command-line host and real devices: a full
// device, a pipe, a folder, a socket, a folder that cannot be written, /proc and /sys, a file size
// limit. Each run exits 1 with a message that names the file; none is killed, none reports the
// file written, and the earlier file stays as it was. And the targets that can: a link, whose
// target takes the file; standard output and /dev/null; the longest name a folder holds.

#include "EndToEnd.h"

#include <algorithm>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
    // Files a save left in the folder besides those the test and its readers made.
    std::vector<std::string> Litter(const std::string& in, std::vector<std::string> known) {
        known.insert(known.end(), {"wells.gpkg", "wells.source.geojson", "ogr2ogr.txt",
                                   "stderr.txt", "reader.txt"});
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(in)) {
            const std::string name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) {
                names.push_back(name);
            }
        }
        return names;
    }
    // What the independent reader finds in the file: the bytes of a text, the values of the rest.
    std::string Held(const std::string& path) { return Content(GetParam().extension, path); }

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
    EXPECT_EQ(Litter(folder, {Name()}), std::vector<std::string>{});
}

// A link is followed to the file it ends at, which takes the output (its temporary file beside
// it); every link on the way stays a link. Each link is read from its own folder, not the run's.
TEST_P(OutputTargets, LinkIsFollowedAndStaysALink) {
    fs::create_directory(Path("links"));
    fs::create_directory(Path("files"));
    const std::string real = Path("files/" + Name());
    WriteFile(real, "the user's earlier file");
    fs::create_symlink("../files/" + Name(), Path("links/hop"));
    fs::create_symlink("hop", Path("links/" + Name()));
    ASSERT_TRUE(EndedWith(Export(Path("links/" + Name())), {0}));
    EXPECT_TRUE(fs::is_symlink(Path("links/" + Name())));
    EXPECT_TRUE(fs::is_symlink(Path("links/hop")));
    ASSERT_TRUE(EndedWith(Export(Path(Name())), {0}));
    EXPECT_EQ(Held(real), Held(Path(Name())));
    EXPECT_EQ(Litter(Path("links"), {Name(), "hop"}), std::vector<std::string>{});
    EXPECT_EQ(Litter(Path("files"), {Name()}), std::vector<std::string>{});
}

// In a sticky folder anyone may write to (the temporary folder), the kernel follows a link only
// for the link's owner or the folder's: one another user planted there is refused, even with
// --force and even to root, and the file it points to stays as it was; one of the follower's own
// or of the folder's owner is followed as any other.
TEST_P(OutputTargets, LinkAnotherUserPlantedInAStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    const std::string shared = Path("shared");
    fs::create_directory(shared);
    fs::create_directory(Path("files"));
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const std::string victim = Path("files/victim");
    WriteFile(victim, "the other user's file");
    const std::string planted = shared + "/" + Name();
    fs::create_symlink(victim, planted);
    ASSERT_EQ(::lchown(planted.c_str(), 65534, 65534), 0);

    const Outcome run = Export(planted);
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_NE(run.err.find("'" + planted + "'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("a link another user made in '" + shared + "'"), std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(victim), "the other user's file");
    EXPECT_EQ(Litter(Path("files"), {"victim"}), std::vector<std::string>{});
    EXPECT_EQ(Litter(shared, {Name()}), std::vector<std::string>{});

    // The folder's owner made it: followed.
    ASSERT_EQ(::lchown(shared.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(EndedWith(Export(planted), {0}));
    EXPECT_NE(ReadFile(victim), "the other user's file");
    // The follower's own, in a folder of another owner: followed.
    WriteFile(victim, "again");
    ASSERT_EQ(::lchown(planted.c_str(), 0, 0), 0);
    ASSERT_TRUE(EndedWith(Export(planted), {0}));
    EXPECT_NE(ReadFile(victim), "again");
}

// A dangling link names a file the run would make: it counts as an existing file, and only with
// --force is the file it points to made, in the format of the name given, the link staying.
TEST_P(OutputTargets, DanglingLinkCountsAsAnExistingFile) {
    fs::create_directory(Path("files"));
    const std::string link = Path(Name());
    fs::create_symlink("files/made", link);
    const Outcome run = Run({data, "-o", link, "--format", GetParam().option, "-q"});
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_EQ(run.err, "tarnwick2xl: '" + link + "' exists; add --force to overwrite it\n");
    EXPECT_TRUE(fs::is_empty(Path("files")));

    ASSERT_TRUE(EndedWith(Export(link), {0}));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Litter(Path("files"), {"made"}), std::vector<std::string>{});
    // The readers go by the extension.
    const std::string made = Path(std::string("made.") + GetParam().extension);
    fs::copy_file(Path("files/made"), made);
    EXPECT_NE(Held(made), "");
}

// A link into a folder that does not exist: the message names the folder, not only the link.
TEST_P(OutputTargets, LinkIntoAMissingFolderNamesTheFolder) {
    fs::create_symlink("nowhere/made", Path(Name()));
    const Outcome run = Export(Path(Name()));
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_NE(run.err.find("the folder '" + Path("nowhere") + "' does not exist"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(Path("nowhere")));
}

void MakeSocket(const std::string& path) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    path.copy(address.sun_path, path.size());
    const int bound = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    ::close(s);
    ASSERT_EQ(bound, 0);
}

// Refused even with --force: agreeing to replace a file is no agreement to replace a folder.
TEST_P(OutputTargets, FolderAndSocketAreRefused) {
    fs::create_directory(Path("folder"));
    MakeSocket(Path("socket"));
    for (const auto& [name, what] : {std::pair{"folder", "a folder"}, {"socket", "a socket"}}) {
        const Outcome run = Export(Path(name));
        EXPECT_TRUE(EndedWith(run, {1})) << name;
        EXPECT_NE(run.err.find("'" + Path(name) + "': it is " + what + ", not an ordinary file"),
                  std::string::npos)
            << run.err;
    }
    EXPECT_TRUE(fs::is_empty(Path("folder")));
    EXPECT_TRUE(fs::is_socket(Path("socket")));
    EXPECT_EQ(Litter(folder, {"folder", "socket"}), std::vector<std::string>{});
}

// "-" and /dev/stdout are standard output: text byte for byte what a file gets, a workbook whole
// at the end (as .xls: the name has no extension), spooled in $TMPDIR and the spool removed.
// /dev/null takes any format. Neither device is replaced.
TEST_P(OutputTargets, StandardOutputAndTheNullDeviceTakeTheFile) {
    ASSERT_TRUE(EndedWith(Export(Path(Name())), {0}));
    const std::string spool = Path("spool");
    fs::create_directory(spool);
    const std::string spoolHere = "env TMPDIR=" + Quote(spool);
    for (const char* stream : {"-", "/dev/stdout"}) {
        const Outcome run = Export(stream, spoolHere);
        ASSERT_TRUE(EndedWith(run, {0})) << stream;
        if (!GetParam().workbook) {
            EXPECT_TRUE(run.out == ReadFile(Path(Name()))) << stream;
            continue;
        }
        WriteFile(Path("from-stdout.xls"), run.out);
        EXPECT_EQ(ReadBack("xls", Path("from-stdout.xls")),
                  ReadBack(GetParam().extension, Path(Name())))
            << stream;
    }
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
    const Outcome run = Export("/dev/null", spoolHere);
    EXPECT_TRUE(EndedWith(run, {0}));
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_empty(spool));
}

// On a terminal (script gives the run one), text is shown as it comes and a workbook refused.
// Standard error stays apart, so that what a sanitizer says is seen.
TEST_P(OutputTargets, StandardOutputOnATerminal) {
    const std::string command = Quote(TARNWICK2XL_EXECUTABLE) + " " + Quote(data) +
                                " -o - --format " + GetParam().option + " --all-fields -q 2>" +
                                Quote(Path("tool-stderr.txt"));
    Outcome run = Shell("script -qec " + Quote(command) + " /dev/null", Path("script.txt"));
    run.err = ReadFile(Path("tool-stderr.txt"));
    if (GetParam().workbook) {
        EXPECT_TRUE(EndedWith(run, {1}));
        EXPECT_NE(run.err.find("standard output is a terminal"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    } else {
        EXPECT_TRUE(EndedWith(run, {0}));
        EXPECT_NE(run.out.find("well number 999"), std::string::npos);
    }
}

// A name of 255 bytes, the most a folder entry holds, still leaves room for the temporary file,
// for a new file and for one replaced.
TEST_P(OutputTargets, LongestNameIsWrittenAndReplaced) {
    const std::string extension = GetParam().extension;
    const std::string name = std::string(255 - extension.size() - 1, 'n') + "." + extension;
    ASSERT_TRUE(EndedWith(Export(Path(name)), {0}));
    const std::string first = Held(Path(name));
    EXPECT_NE(first, "");
    WriteFile(Path(name), "the user's earlier file");
    ASSERT_TRUE(EndedWith(Export(Path(name)), {0}));
    EXPECT_EQ(Held(Path(name)), first);
    EXPECT_EQ(Litter(folder, {name}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Formats, OutputTargets,
                         ::testing::Values(Format{"txt", "txt", false}, Format{"xml", "xml", false},
                                           Format{"xls", "excel", true},
                                           Format{"xlsx", "excel", true}),
                         [](const auto& param) { return std::string(param.param.extension); });

} // namespace
} // namespace tarnwick::reliability
