// The real executable: what it says and the status it ends with when it opens no window, and a
// scripted export interrupted by a signal.

#include "hosts/desktop/DesktopHost.h"
#include "tests/support/ScratchFolder.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::desktop {
namespace {

struct Outcome {
    // The exit status, or -1 when the shell that ran the command did not exit normally.
    int status;
    std::string out;
    std::string err;
};

// Run on Qt's offscreen platform, or with `environment` ("env -u DISPLAY ...") in its place.
Outcome RunDesktopExecutable(const std::string& arguments,
                             const std::string& environment = "QT_QPA_PLATFORM=offscreen") {
    // Each run has a folder of its own, so the output of two runs cannot mix. Both files are read
    // into the Outcome before the folder object is destroyed at return.
    tarnwick::testing::ScratchFolder folder;
    const std::string out = folder.Path("out");
    const std::string err = folder.Path("err");
    // A desktop session has its runtime folder; without one, Qt says so on standard error.
    const std::string command = "env " + environment + " XDG_RUNTIME_DIR=" + folder.Path("") + " " +
                                TARNWICK_DESKTOP_EXE + " " + arguments + " >" + out + " 2>" + err;
    // The line goes through the shell, which splits and unquotes `arguments`. A value with a blank
    // in it therefore has to bring its own quotes, as the '+proj=bacon +datum=WGS84' case does.
    const int raw = std::system(command.c_str());
    // Binary mode keeps the bytes as they were written, so the comparisons are exact. A file that
    // cannot be opened gives an empty string.
    auto text = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // system() returns a wait status and not the exit code: on Linux an exit with 2 arrives as
    // 512, from which WEXITSTATUS takes the 2.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(out), text(err)};
}

TEST(DesktopExecutable, HelpGoesToStandardOutputWithStatus0) {
    const Outcome outcome = RunDesktopExecutable("--help");
    EXPECT_EQ(outcome.status, kExitDone);
    EXPECT_EQ(outcome.out, kDesktopUsage);
    // An empty standard error also means that Qt had nothing to warn of at this point.
    EXPECT_EQ(outcome.err, "");
}

// Without a display Qt would abort at its start: what needs no window is told all the same.
TEST(DesktopExecutable, HelpVersionAndMistakesNeedNoDisplay) {
    // env's -u takes a variable out of the inherited environment, so the result does not depend on
    // whether the tests themselves run in a desktop session. Passing this text also drops the
    // default offscreen setting.
    const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM";
    const Outcome help = RunDesktopExecutable("--help", noDisplay);
    EXPECT_EQ(help.status, kExitDone);
    EXPECT_EQ(help.out, kDesktopUsage);
    EXPECT_EQ(help.err, "");

    const Outcome version = RunDesktopExecutable("--version", noDisplay);
    EXPECT_EQ(version.status, kExitDone);
    EXPECT_EQ(version.out, "tarnwick2xl-desktop 1.00\n");

    // '--src' is one letter away from '--srs', hence the suggestion. The status is kExitUsage and
    // not the kExitFailed of the last run below, so the mistake is found before the display is
    // asked for.
    const Outcome mistyped = RunDesktopExecutable("a.gpkg --src=EPSG:3857", noDisplay);
    EXPECT_EQ(mistyped.status, kExitUsage);
    EXPECT_EQ(mistyped.err, "tarnwick2xl-desktop: unknown option '--src'; did you mean '--srs'?\n"
                            "Try 'tarnwick2xl-desktop --help' for more information.\n");

    // This command line is valid and does need a window. The test creates no a.gpkg, yet the
    // message speaks of the display alone: that is settled before the dataset matters.
    const Outcome map = RunDesktopExecutable("a.gpkg", noDisplay);
    EXPECT_EQ(map.status, kExitFailed);
    EXPECT_EQ(map.err, "tarnwick2xl-desktop: no display to show the map on (DISPLAY is not set); "
                       "the command-line host, tarnwick2xl, needs none\n");
}

TEST(DesktopExecutable, AWrongCommandLineIsToldInOneLineWithStatus2) {
    const Outcome withoutDataset = RunDesktopExecutable("--open-dialog");
    EXPECT_EQ(withoutDataset.status, kExitUsage);
    EXPECT_EQ(withoutDataset.err, "tarnwick2xl-desktop: --open-dialog needs a dataset\n"
                                  "Try 'tarnwick2xl-desktop --help' for more information.\n");
    // The complaint goes to standard error alone, so a script that reads standard output gets
    // nothing from a failed call.
    EXPECT_EQ(withoutDataset.out, "");

    // Qt's own options are Qt's, before and after ours.
    const Outcome unknown = RunDesktopExecutable("-platform offscreen a.gpkg --layers --help");
    // The '--help' after the mistake does not rescue the command line: the unknown option decides
    // the status. Neither '-platform' nor its value 'offscreen' is complained of.
    EXPECT_EQ(unknown.status, kExitUsage);
    EXPECT_EQ(unknown.err, "tarnwick2xl-desktop: unknown option '--layers'\n"
                           "Try 'tarnwick2xl-desktop --help' for more information.\n");
    const Outcome help = RunDesktopExecutable("-platform offscreen --help");
    EXPECT_EQ(help.status, kExitDone);
    EXPECT_EQ(help.out, kDesktopUsage);
}

TEST(DesktopExecutable, AScriptedExportWritesTheFileAndOverInputIsRefusedWithStatus1) {
    tarnwick::testing::ScratchFolder folder;
    // The collection has no name of its own, so GDAL names the layer after the file: wells.geojson
    // gives the layer 'wells' that --choose-layer asks for.
    const std::string data = folder.Write("wells.geojson", R"({"type":"FeatureCollection",
"features":[{"type":"Feature","properties":{"depth":12},"geometry":{"type":"Point",
"coordinates":[5,45]}}]})");
    const Outcome done = RunDesktopExecutable(data + " --choose-layer wells --export-to " +
                                              folder.Path("wells.txt"));
    EXPECT_EQ(done.status, kExitDone) << done.err;
    EXPECT_TRUE(std::filesystem::exists(folder.Path("wells.txt")));

    // The export's target is the very file the layer is read from.
    const Outcome refused =
        RunDesktopExecutable(data + " --choose-layer wells --export-to " + data);
    EXPECT_EQ(refused.status, kExitFailed);
    // The message is searched for and not compared whole, so the text after the quoted path is
    // left open.
    EXPECT_NE(refused.err.find("tarnwick2xl-desktop: export failed: Path/File access error: "
                               "cannot write to '" +
                               data + "'"),
              std::string::npos)
        << refused.err;
}

TEST(DesktopExecutable, TakesGdalsOptionsForTheDatasetsItOpens) {
    // Without the open options the CSV file has no layer of points for the dialog to list.
    tarnwick::testing::ScratchFolder folder;
    // The coordinates are plain columns here, lon 10.5 and lat 50.25; the two open options below
    // tell GDAL's CSV driver to make a point of them.
    const std::string data = folder.Write("wells.csv", "name,lon,lat\nw1,10.5,50.25\n");
    const std::string book = folder.Path("wells.xls");
    // The open option is given in both spellings, --oo with its value apart and --open-option with
    // "=", and --config takes the two arguments that follow it.
    const Outcome done = RunDesktopExecutable(
        data +
        " --oo X_POSSIBLE_NAMES=lon --open-option=Y_POSSIBLE_NAMES=lat --config "
        "GDAL_HTTP_TIMEOUT 5 --choose-layer wells --export-to " +
        book);
    // An assertion, since the reader below has nothing to open when the export failed.
    ASSERT_EQ(done.status, kExitDone) << done.err;
    const std::string read = folder.Path("read.txt");
    // The workbook is read back with xlrd, independently of the code that wrote it. The script
    // prints the first two rows as Python lists, and system() gives 0 only when it ran through
    // without an exception.
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import sys, xlrd; s = "
                           "xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
                           "print(s.row_values(0), s.row_values(1))\" " +
                           book + " >" + read)
                              .c_str()),
              0);
    std::ifstream in(read);
    const std::string rows{std::istreambuf_iterator<char>(in), {}};
    // The dialog's defaults: the identifier alone, of the one point.
    EXPECT_EQ(rows, "['ID'] [1.0]\n");
}

// A shape GDAL could not read fails the scripted export, naming the feature, with status 1; the
// earlier file stays.
TEST(DesktopExecutable, ADamagedShapeFailsTheScriptedExportNamingTheFeature) {
    tarnwick::testing::ScratchFolder folder;
    // The first feature is sound; the second has the single coordinate 5 and so no y. Features are
    // numbered from 0, which makes the second one 'feature 1' in the message.
    const std::string data = folder.Write("shapes.geojson", R"({"type":"FeatureCollection",
"features":[{"type":"Feature","properties":{"n":0},"geometry":{"type":"Point","coordinates":[5,45]}},
{"type":"Feature","properties":{"n":1},"geometry":{"type":"Point","coordinates":[5]}}]})");
    // The known content tells an untouched file from one that was emptied or rewritten before the
    // export failed.
    const std::string out = folder.Write("shapes.txt", "earlier");
    const Outcome failed = RunDesktopExecutable(data + " --choose-layer shapes --export-to " + out);
    EXPECT_EQ(failed.status, kExitFailed);
    EXPECT_NE(failed.err.find("feature 1 of layer 'shapes' of '" + data + "'"), std::string::npos)
        << failed.err;
    EXPECT_NE(failed.err.find("Invalid coord dimension"), std::string::npos) << failed.err;
    std::ifstream kept(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "earlier");
}

// A map reference that cannot give --geodesic's measures is refused before the map is shown,
// with the reason and status 2.
TEST(DesktopExecutable, AReferenceWithoutAnInverseIsRefusedForGeodesicMeasures) {
    tarnwick::testing::ScratchFolder folder;
    // The point itself is sound, so the refusal can only come from the reference and --geodesic
    // together.
    const std::string data = folder.Write("wells.geojson", R"({"type":"FeatureCollection",
"features":[{"type":"Feature","properties":{"depth":12},"geometry":{"type":"Point",
"coordinates":[5,45]}}]})");
    const Outcome refused = RunDesktopExecutable(
        data + " --srs '+proj=bacon +datum=WGS84' --geodesic --choose-layer wells --export-to " +
        folder.Path("wells.txt"));
    EXPECT_EQ(refused.status, kExitUsage);
    EXPECT_NE(refused.err.find("tarnwick2xl-desktop: --geodesic is refused: Ellipsoidal measures "
                               "need every vertex in longitude and latitude: "
                               "'+proj=bacon +datum=WGS84' has no inverse"),
              std::string::npos)
        << refused.err;
    // A refusal leaves no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("wells.txt")));
}

// A workbook of 60,000 points takes long enough to save that the signal comes while its
// temporary file is there; made once for the cases.
class InterruptedExport : public ::testing::TestWithParam<int> {
public:
    // GoogleTest runs this once before the first of the signal cases, so the slow building of the
    // layer is not repeated for each of them.
    static void SetUpTestSuite() {
        layers_ = std::make_unique<tarnwick::testing::ScratchFolder>();
        std::string features;
        for (int i = 0; i < 60000; ++i) {
            // The comma goes before every feature but the first: i = 0 adds none, i = 1 starts
            // with ",{". The list thus has no trailing comma, which JSON forbids.
            features += std::string(i ? "," : "") + R"({"type":"Feature","properties":{"depth":)" +
                        std::to_string(i) +
                        R"(},"geometry":{"type":"Point","coordinates":[5,45]}})";
        }
        const std::string geojson = layers_->Write(
            "many.geojson", R"({"type":"FeatureCollection","features":[)" + features + "]}");
        // -nln names the layer 'wells' in the GeoPackage, the name the child process passes to
        // --choose-layer.
        tarnwick::testing::RunTool("ogr2ogr",
                                   {"-q", layers_->Path("many.gpkg"), geojson, "-nln", "wells"});
    }
    static void TearDownTestSuite() { layers_.reset(); }

    // Lists the folder anew at each call, so the test can poll it while the other process is
    // saving, and use it again to see that nothing was left.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> names;
        for (const std::string& name : folder.Names()) {
            if (name.find(".saving-") != std::string::npos) {
                names.push_back(name);
            }
        }
        return names;
    }

    // GoogleTest builds a new fixture object for each case, so each signal gets its own folder and
    // Temporaries() sees the files of that case alone.
    tarnwick::testing::ScratchFolder folder;
    // Shared by the cases, which only read from it; it lives from SetUpTestSuite to
    // TearDownTestSuite.
    static std::unique_ptr<tarnwick::testing::ScratchFolder> layers_;
};

std::unique_ptr<tarnwick::testing::ScratchFolder> InterruptedExport::layers_;

TEST_P(InterruptedExport, EndsByTheSignalLeavingTheEarlierFileAndNoTemporary) {
    const std::string target = folder.Write("wells.xlsx", "the user's earlier file");
    const std::string data = layers_->Path("many.gpkg");
    // The executable is started with fork and exec rather than through system(), so that pid is
    // the program itself and the signal does not go to a shell in between.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child must not return into the test. Either exec replaces it, or _exit(127) ends it at
    // once, without running the exit handlers or flushing the buffers it copied from the parent.
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("XDG_RUNTIME_DIR", folder.Root().c_str(), 1);
        ::execl(TARNWICK_DESKTOP_EXE, TARNWICK_DESKTOP_EXE, data.c_str(), "--choose-layer", "wells",
                "--export-to", target.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Polls every half millisecond and stops as soon as the temporary file shows. The limit of
    // 40,000 rounds comes to 20 seconds of sleep, 40,000 × 0.5 ms, so a child that saves nothing
    // cannot hang the test here.
    for (int i = 0; i < 40000 && Temporaries().empty(); ++i) {
        ::usleep(500);
    }
    // An expectation and not an assertion: even when it fails, the test must go on to signal the
    // child and wait for it, or the process would be left running.
    EXPECT_EQ(Temporaries().size(), 1u) << "the temporary file never showed";
    ::kill(pid, GetParam());
    int raw = 0;
    // Waits for the child's end, so the checks of the folder below see its final state and not a
    // clean-up under way.
    ASSERT_EQ(::waitpid(pid, &raw, 0), pid);
    // The process has to die of the signal itself; catching it and exiting with a number would
    // fail here. WTERMSIG has a meaning only once this holds.
    ASSERT_TRUE(WIFSIGNALED(raw)) << "exited with " << WEXITSTATUS(raw);
    EXPECT_EQ(WTERMSIG(raw), GetParam());
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's earlier file");
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedExport, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& param) {
                             // The names stand in the test's full name, ending in Sigint, Sigterm
                             // or Sighup, in place of the bare index GoogleTest would use.
                             return std::string(param.param == SIGINT    ? "Sigint"
                                                : param.param == SIGTERM ? "Sigterm"
                                                                         : "Sighup");
                         });

} // namespace
} // namespace tarnwick::desktop
