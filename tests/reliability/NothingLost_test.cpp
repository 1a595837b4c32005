// Nothing the user did not agree to lose: an existing file is removed only after Yes (--force),
// and an output that is a file the datasets are read from is refused before anything is deleted,
// whichever name, case, link or folder leads to it.

#include "EndToEnd.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnwick::reliability {
namespace {

namespace fs = std::filesystem;

// Runs the tool where a file could be lost and compares the contents afterwards. Some tests aim at
// an existing target with and without --force; others aim at an input under another name, link or
// redirection and compare a snapshot of the whole folder. The rest start an export in the
// background, wait until its ".saving-" temporary appears, then signal it, kill it or put a rival
// file in its place. For these the order matters: StartCaught must return before the interference,
// and Wait must return before the folder is inspected.
const char* kWells = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"depth":12},"geometry":{"type":"Point","coordinates":[5,45]}},
{"type":"Feature","properties":{"depth":30},"geometry":{"type":"Point","coordinates":[6,46]}}]})";

// The same wells as a CSV file, read by its WKT column.
const char* kWellsCsv = "WKT,depth\n\"POINT (5 45)\",12\n\"POINT (6 46)\",30\n";

// Every file under the folder with its content.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    // Keyed by path, so two snapshots compare equal whatever order the folder is walked in, and a
    // file added, removed or altered makes them differ.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // stderr.txt holds a run's messages and so changes between runs. A link to a file counts
        // under its own name with the file's content, while a link that leads nowhere is left out
        // until its target exists.
        if (entry.is_regular_file() && entry.path().filename() != "stderr.txt") {
            files[entry.path().string()] = ReadFile(entry.path().string());
        }
    }
    return files;
}

class NothingLost : public EndToEnd {};

// The parameter serves both as the target's extension and as the format to read back.
class ExistingOutput : public NothingLost, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExistingOutput, IsKeptWithoutForceAndReplacedWithIt) {
    const std::string data = FromGeoJson("wells.gpkg", kWells, "wells");
    const std::string target = Path(std::string("out.") + GetParam());
    WriteFile(target, "the user's earlier file");

    Outcome run = Run({data, "-o", target, "-q"});
    EXPECT_TRUE(EndedWith(run, {1}));
    // The whole of the message is compared, so a run refused under -q may say nothing else.
    EXPECT_EQ(run.err, "tarnwick2xl: '" + target + "' exists; add --force to overwrite it\n");
    EXPECT_EQ(ReadFile(target), "the user's earlier file");

    run = Run({data, "-o", target, "--force", "-q"});
    // ASSERT, because reading the target back means nothing if the export failed.
    ASSERT_TRUE(EndedWith(run, {0}));
    const std::string format = GetParam();
    if (format == "txt") {
        // A heading and the object IDs: a GeoPackage numbers its two features from 1.
        EXPECT_EQ(ReadFile(target), "ID\r\n1\r\n2\r\n");
    } else {
        // The two features give 2 entries in XML and 3 in a workbook, one more than there are
        // features.
        EXPECT_EQ(ReadBack(format, target).size(), format == "xml" ? 2u : 3u);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ExistingOutput, ::testing::Values("txt", "xml", "xls", "xlsx"),
                         [](const auto& param) { return std::string(param.param); });

struct InputCase {
    const char* name;
    // Makes the datasets and the output's path; gives {dataset, output}.
    std::function<std::pair<std::string, std::string>(NothingLost&)> make;
};

void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputOverInput : public NothingLost, public ::testing::WithParamInterface<InputCase> {};

TEST_P(OutputOverInput, IsRefusedBeforeAnythingIsDeleted) {
    const auto [dataset, output] = GetParam().make(*this);
    // Taken once, after the case has made its files, so the three formats are all measured against
    // the same state.
    const auto before = Snapshot(folder);
    for (const char* format : {"txt", "xml", "excel"}) {
        // --force rules out the refusal for an existing file, which ends with status 1; status 2
        // then shows that the input itself was recognised.
        const Outcome run = Run({dataset, "-o", output, "--format", format, "--force", "-q"});
        EXPECT_TRUE(EndedWith(run, {2})) << format;
        // The message names the dataset just as it was given, with its prefix, braces or trailing
        // slash, and not the output.
        EXPECT_NE(run.err.find("refusing to write over the input dataset '" + dataset + "'"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(Snapshot(folder), before) << format;
    }
}

// Standard output opened onto an input by the shell (appending, or read-write without
// truncating it) is the same file as the input whatever its name: refused before a byte of it
// is written, as an output named so is.
TEST_F(NothingLost, StandardOutputOntoAnInputIsRefused) {
    const std::string gpkg = FromGeoJson("wells.gpkg", kWells, "wells");
    FromGeoJson("wells.shp", kWells, "wells");
    const auto before = Snapshot(folder);
    for (const std::string& input : {gpkg, Path("wells.dbf")}) {
        // The shell opens the file before the tool starts. A plain ">" would have emptied the
        // input by then, so only redirections that keep the content can be tested.
        for (const char* redirection : {">>", "1<>"}) {
            for (const char* output : {"-", "/dev/stdout"}) {
                for (const char* format : {"txt", "xml", "excel"}) {
                    // For wells.dbf the dataset handed over is the .shp, so the redirection lands
                    // on a sidecar that the command line does not mention.
                    const std::string dataset = input == gpkg ? gpkg : Path("wells.shp");
                    // Goes through Shell because the redirection is the shell's work. A run that
                    // hangs is ended by timeout with status 124 and fails the check for 2.
                    const Outcome run =
                        Shell("timeout 60 " + Quote(TARNWICK2XL_EXECUTABLE) + " " + Quote(dataset) +
                                  " -o " + output + " --format " + format + " -q " + redirection +
                                  " " + Quote(input),
                              Path("stderr.txt"));
                    // Two inputs, two redirections, two outputs and three formats make 24 runs;
                    // this tells which of them failed.
                    const std::string what =
                        input + " " + redirection + " " + output + " " + format;
                    EXPECT_TRUE(EndedWith(run, {2})) << what;
                    EXPECT_NE(run.err.find("refusing to write over the input dataset"),
                              std::string::npos)
                        << what << ": " << run.err;
                    EXPECT_EQ(Snapshot(folder), before) << what;
                }
            }
        }
    }
}

// The second path is only put together, not created: it exists if the driver wrote a file of that
// name.
std::pair<std::string, std::string> Shapefile(NothingLost& test, const std::string& output) {
    return {test.FromGeoJson("wells.shp", kWells, "wells"), test.Path(output)};
}

// Runs an archiver in the test's folder.
void Archive(NothingLost& test, const std::string& command) {
    // The archiver's captured output lands in the folder that Snapshot reads, so this has to run
    // before the snapshot, as it does inside a case's function.
    const Outcome made =
        Shell("cd " + Quote(test.folder) + " && " + command, test.Path("archive.txt"));
    ASSERT_EQ(made.status, 0) << made.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputOverInput,
    ::testing::Values(
        InputCase{"TheGeoPackageItself",
                  [](NothingLost& test) {
                      const std::string data = test.FromGeoJson("wells.gpkg", kWells, "wells");
                      return std::pair{data, data};
                  }},
        InputCase{"TheGeoPackageByAnotherPath",
                  [](NothingLost& test) {
                      const std::string data = test.FromGeoJson("wells.gpkg", kWells, "wells");
                      fs::create_directory(test.Path("sub"));
                      // "sub" has to exist for the system to resolve "sub/..". The two paths
                      // differ as text but lead to one file.
                      return std::pair{data, test.Path("sub/../wells.gpkg")};
                  }},
        InputCase{"TheShp", [](NothingLost& test) { return Shapefile(test, "wells.shp"); }},
        InputCase{"TheDbfSidecar", [](NothingLost& test) { return Shapefile(test, "wells.dbf"); }},
        InputCase{"TheShxSidecar", [](NothingLost& test) { return Shapefile(test, "wells.shx"); }},
        InputCase{"ThePrjSidecar", [](NothingLost& test) { return Shapefile(test, "wells.prj"); }},
        InputCase{"AnUpperCaseSidecar",
                  [](NothingLost& test) {
                      test.FromGeoJson("wells.shp", kWells, "wells");
                      // All four parts are renamed, so the shapefile stays whole under its new
                      // name.
                      for (const char* extension : {"shp", "shx", "dbf", "prj"}) {
                          std::string upper = extension;
                          for (char& c : upper) {
                              // Works for the letters a to z only, which is all these extensions
                              // hold: "shp" becomes "SHP".
                              c = static_cast<char>(c - 'a' + 'A');
                          }
                          fs::rename(test.Path(std::string("wells.") + extension),
                                     test.Path("WELLS." + upper));
                      }
                      return std::pair{test.Path("WELLS.SHP"), test.Path("WELLS.DBF")};
                  }},
        InputCase{"ASymlinkToTheGeoPackage",
                  [](NothingLost& test) {
                      const std::string data = test.FromGeoJson("wells.gpkg", kWells, "wells");
                      // The link's name and extension have nothing in common with the input, so
                      // only following it reveals the GeoPackage.
                      fs::create_symlink(data, test.Path("report.txt"));
                      return std::pair{data, test.Path("report.txt")};
                  }},
        InputCase{"ASymlinkToTheDbfSidecar",
                  [](NothingLost& test) {
                      auto [data, dbf] = Shapefile(test, "wells.dbf");
                      fs::create_symlink(dbf, test.Path("report.xls"));
                      return std::pair{data, test.Path("report.xls")};
                  }},
        InputCase{"AHardLinkToTheGeoPackage",
                  [](NothingLost& test) {
                      const std::string data = test.FromGeoJson("wells.gpkg", kWells, "wells");
                      // A hard link has no target to follow: it is a second name for the same
                      // inode, so resolving paths cannot reveal it and the files' identity must be
                      // compared.
                      fs::create_hard_link(data, test.Path("report.txt"));
                      return std::pair{data, test.Path("report.txt")};
                  }},
        InputCase{"AFileOfAFolderDataset",
                  [](NothingLost& test) {
                      fs::create_directory(test.Path("survey"));
                      test.FromGeoJson("survey/wells.shp", kWells, "wells");
                      // The dataset is the folder, so the file at risk appears nowhere in its
                      // name.
                      return std::pair{test.Path("survey"), test.Path("survey/wells.dbf")};
                  }},
        InputCase{"AFileOfAFolderDatasetGivenWithASlash",
                  [](NothingLost& test) {
                      fs::create_directory(test.Path("survey"));
                      test.FromGeoJson("survey/wells.shp", kWells, "wells");
                      return std::pair{test.Path("survey/"), test.Path("survey/wells.shx")};
                  }},
        InputCase{"TheZipArchiveOfTheShapefile",
                  [](NothingLost& test) {
                      Shapefile(test, "wells.shp");
                      // Without -m the loose shapefile stays beside the archive, but the dataset
                      // is read from the zip, and the zip is the output.
                      Archive(test, "zip -q wells.zip wells.shp wells.shx wells.dbf wells.prj");
                      return std::pair{"/vsizip/" + test.Path("wells.zip") + "/wells.shp",
                                       test.Path("wells.zip")};
                  }},
        InputCase{"TheGzippedGeoJson",
                  [](NothingLost& test) {
                      WriteFile(test.Path("wells.geojson"), kWells);
                      Archive(test, "gzip wells.geojson");
                      return std::pair{"/vsigzip/" + test.Path("wells.geojson.gz"),
                                       test.Path("wells.geojson.gz")};
                  }},
        InputCase{"TheTarArchiveInBraces",
                  [](NothingLost& test) {
                      WriteFile(test.Path("wells.geojson"), kWells);
                      Archive(test, "tar cf wells.tar wells.geojson && rm wells.geojson");
                      // The braces have to be taken off before the archive's path can be compared
                      // with the output.
                      return std::pair{"/vsitar/{" + test.Path("wells.tar") + "}/wells.geojson",
                                       test.Path("wells.tar")};
                  }},
        InputCase{"TheZipInsideAGzip",
                  [](NothingLost& test) {
                      WriteFile(test.Path("wells.geojson"), kWells);
                      Archive(test, "zip -q -m wells.zip wells.geojson && gzip wells.zip");
                      // Two layers of virtual path lie between the dataset's name and the one real
                      // file, wells.zip.gz.
                      return std::pair{"/vsizip/{/vsigzip/" + test.Path("wells.zip.gz") +
                                           "}/wells.geojson",
                                       test.Path("wells.zip.gz")};
                  }},
        InputCase{"TheCsvBehindItsPrefix",
                  [](NothingLost& test) {
                      WriteFile(test.Path("wells.csv"), kWellsCsv);
                      // The prefix is part of the dataset's name but not of the file's.
                      return std::pair{"CSV:" + test.Path("wells.csv"), test.Path("wells.csv")};
                  }},
        InputCase{"TheCsvtSidecar",
                  [](NothingLost& test) {
                      WriteFile(test.Path("wells.csv"), kWellsCsv);
                      // One type for each column of the CSV; GDAL reads this file along with the
                      // data when it lies beside it.
                      WriteFile(test.Path("wells.csvt"), "WKT,Integer\n");
                      return std::pair{test.Path("wells.csv"), test.Path("wells.csvt")};
                  }},
        InputCase{"TheGeoPackagesWriteAheadLog",
                  [](NothingLost& test) {
                      const std::string data = test.FromGeoJson("wells.gpkg", kWells, "wells");
                      // SQLite names its log by adding -wal to the database's name. This case
                      // makes no such file, so the refusal has to come from the name.
                      return std::pair{data, data + "-wal"};
                  }},
        InputCase{"TheGeoPackagesSharedMemoryFile",
                  [](NothingLost& test) {
                      const std::string data = test.FromGeoJson("wells.gpkg", kWells, "wells");
                      return std::pair{data, data + "-shm"};
                  }},
        InputCase{"ALinkToTheWriteAheadLogThatIsNotThereYet",
                  [](NothingLost& test) {
                      const std::string data = test.FromGeoJson("wells.gpkg", kWells, "wells");
                      // The relative target is resolved from the link's own folder. It does not
                      // exist, so the link dangles, and writing through it would create the
                      // database's log.
                      fs::create_symlink("wells.gpkg-wal", test.Path("report.txt"));
                      return std::pair{data, test.Path("report.txt")};
                  }},
        InputCase{"ALowerCaseShapefilesUpperCaseSidecar",
                  [](NothingLost& test) {
                      auto [data, dbf] = Shapefile(test, "wells.DBF");
                      // The driver wrote wells.dbf; renaming it leaves a lower-case .shp with an
                      // upper-case sidecar, so the sidecar cannot be found by copying the case of
                      // the .shp.
                      fs::rename(test.Path("wells.dbf"), dbf);
                      return std::pair{data, dbf};
                  }},
        InputCase{"TheGeoPackageBehindItsPrefixAndTable",
                  [](NothingLost& test) {
                      const std::string data = test.FromGeoJson("wells.gpkg", kWells, "wells");
                      return std::pair{"GPKG:" + data + ":wells", data};
                  }}),
    [](const auto& param) { return std::string(param.param.name); });

// A new file beside the datasets is no threat to them.
TEST_F(NothingLost, NewFileInAFolderDatasetIsWritten) {
    fs::create_directory(Path("survey"));
    FromGeoJson("survey/wells.shp", kWells, "wells");
    // No --force is needed, since report.txt is new, though it lies inside the folder that is the
    // dataset.
    const Outcome run = Run({Path("survey"), "-o", Path("survey/report.txt"), "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    // A shapefile numbers its features from 0, where the GeoPackage tests expect 1 and 2.
    EXPECT_EQ(ReadFile(Path("survey/report.txt")), "ID\r\n0\r\n1\r\n");
}

// A hidden name, or one with the characters of a pattern, is a name like any other.
class ExistingByAnyName : public NothingLost, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExistingByAnyName, IsKeptWithoutForce) {
    const std::string data = FromGeoJson("wells.gpkg", kWells, "wells");
    // The bait: read as patterns, "[a].txt" and "?.txt" would both match this file.
    WriteFile(Path("a.txt"), "the user's a.txt");
    for (const char* name : {".report", "out*", "out?", "[a]"}) {
        const std::string target = Path(std::string(name) + "." + GetParam());
        WriteFile(target, "the user's earlier file");
        const Outcome run = Run({data, "-o", target, "-q"});
        EXPECT_TRUE(EndedWith(run, {1})) << name;
        EXPECT_NE(run.err.find("exists; add --force to overwrite it"), std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFile(target), "the user's earlier file") << name;
    }
    // "?" matches no other file: a new file is written and a.txt is left alone.
    const Outcome run = Run({data, "-o", Path("?.txt"), "-q"});
    // Without --force this succeeds only if "?.txt" is taken literally; as a pattern it would find
    // a.txt and be refused as existing.
    EXPECT_TRUE(EndedWith(run, {0}));
    EXPECT_EQ(ReadFile(Path("?.txt")), "ID\r\n1\r\n2\r\n");
    EXPECT_EQ(ReadFile(Path("a.txt")), "the user's a.txt");
}

INSTANTIATE_TEST_SUITE_P(Formats, ExistingByAnyName, ::testing::Values("txt", "xml", "xls", "xlsx"),
                         [](const auto& param) { return std::string(param.param); });

// A layer whose every feature costs SQLite some 50 ms, so that a run can be caught
// while it writes text.
const char* kSlowWhere = "(WITH RECURSIVE c(x) AS (SELECT fid UNION ALL SELECT x + 1 FROM c "
                         "WHERE x < fid + 100000) SELECT count(*) FROM c) > 0";

std::string ManyWells(int count) {
    std::string features;
    for (int i = 0; i < count; ++i) {
        // The comma goes before each feature but the first, so the array stays valid JSON for any
        // count, zero included.
        features += std::string(i ? "," : "") + R"({"type":"Feature","properties":{"depth":)" +
                    std::to_string(i) + R"(},"geometry":{"type":"Point","coordinates":[5,45]}})";
    }
    return R"({"type":"FeatureCollection","features":[)" + features + "]}";
}

// Names in the folder that neither the test nor the export made: temporary files left behind.
std::vector<std::string> Litter(const std::string& folder, const std::vector<std::string>& known) {
    // Looks at the folder's own entries, not into subfolders, and compares whole names, so a file
    // the caller expects must be listed exactly.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            names.push_back(name);
        }
    }
    return names;
}

// Runs caught while they write: text through a slow layer, whose temporary file is there from
// the first line; a workbook through a layer of 60,000 rows, whose temporary file is there while
// it is saved. The layers are made once for the suite.
class WhileWriting : public NothingLost {
public:
    static void SetUpTestSuite() {
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer. The folder is
        // apart from the test's own, where the layers would be counted as litter.
        std::string pattern = ::testing::TempDir() + "tarnwick-layers-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        layers_ = pattern;
    }
    // Made at the first asking: each case runs in a process of its own.
    static std::string Layer(const std::string& name, int count) {
        const std::string base = layers_ + "/" + name;
        // The file's presence alone decides, so a later call with another count still gets the
        // first layer: a name must keep to one count, as "many" does to 60000 and "few" to 12.
        if (!fs::exists(base + ".gpkg")) {
            WriteFile(base + ".geojson", ManyWells(count));
            EXPECT_EQ(Shell("ogr2ogr " + Quote(base + ".gpkg") + " " + Quote(base + ".geojson") +
                                " -nln wells",
                            layers_ + "/ogr2ogr.txt")
                          .status,
                      0);
        }
        return base + ".gpkg";
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed clean-up does not break the
        // suite.
        fs::remove_all(layers_, ignored);
    }

    // Starts the export into the file and waits until its temporary file is there.
    int StartCaught(const std::string& format, const std::string& target,
                    std::vector<std::string> options) {
        // Covers xls and xlsx; "xml" does not start with "xls" and takes the slow layer, as txt
        // does.
        const bool workbook = format.starts_with("xls");
        std::vector<std::string> arguments = {workbook ? Layer("many", 60000) : Layer("few", 12),
                                              "-o", target, "-q"};
        if (!workbook) {
            // The condition counts from fid to fid + 100000, that is 100001 rows, so it holds for
            // every feature and only costs time: 12 features at some 50 ms keep the run going for
            // about 0.6 s.
            options.insert(options.end(), {"--where", kSlowWhere});
        }
        arguments.insert(arguments.end(), options.begin(), options.end());
        const int pid = Start(arguments);
        // Polls every half millisecond, up to 20000 times or about 10 seconds, so the caller can
        // act soon after the temporary appears.
        for (int i = 0; i < 20000 && Temporaries().empty(); ++i) {
            ::usleep(500);
        }
        // EXPECT rather than ASSERT: the process has been started, and the caller needs its number
        // to wait for it even after a failure.
        EXPECT_EQ(Temporaries().size(), 1u) << "the temporary file never showed";
        return pid;
    }
    std::vector<std::string> Temporaries() {
        std::vector<std::string> names;
        for (const auto& name : Litter(folder, {"stderr.txt", "stdout.txt"})) {
            // Other unexpected names are passed over here, the target itself among them.
            if (name.find(".saving-") != std::string::npos) {
                names.push_back(name);
            }
        }
        return names;
    }

    static std::string layers_;
};

std::string WhileWriting::layers_;

struct Interruption {
    const char* format;
    // A shell reports a death by signal as 128 plus its number: 130 for SIGINT (2), 143 for
    // SIGTERM (15).
    int signal;
};

void PrintTo(const Interruption& c, std::ostream* os) {
    *os << c.format << " " << c.signal;
}

class Interrupted : public WhileWriting, public ::testing::WithParamInterface<Interruption> {};

TEST_P(Interrupted, RunEndsByTheSignalLeavingTheEarlierFileAndNoTemporary) {
    const std::string target = Path(std::string("out.") + GetParam().format);
    WriteFile(target, "the user's earlier file");
    // --force is needed to get past the check for the existing file, so that the run reaches the
    // writing at all.
    const int pid = StartCaught(GetParam().format, target, {"--force"});
    ::kill(pid, GetParam().signal);
    // Once the process has ended it can change nothing more in the folder, so the checks below see
    // its final state.
    const Outcome run = Wait(pid);
    // What a shell shows as status 130 or 143.
    EXPECT_EQ(run.signal, GetParam().signal) << Describe(run);
    EXPECT_EQ(ReadFile(target), "the user's earlier file");
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(Interruption{"txt", SIGINT},
                                           Interruption{"xml", SIGTERM},
                                           Interruption{"xls", SIGINT},
                                           Interruption{"xlsx", SIGTERM}),
                         [](const auto& param) {
                             // Gives names such as "txt_Sigint", within the letters, digits and
                             // underscores that GoogleTest allows.
                             return std::string(param.param.format) +
                                    (param.param.signal == SIGINT ? "_Sigint" : "_Sigterm");
                         });

// A run killed outright (kill -9) leaves its temporary file; the next run into the same target
// removes it, and keeps the temporaries of runs still going and of other targets.
class Killed : public WhileWriting, public ::testing::WithParamInterface<const char*> {};

TEST_P(Killed, RunLeavesATemporaryThatTheNextRunRemoves) {
    const std::string target = Path(std::string("out.") + GetParam());
    const int pid = StartCaught(GetParam(), target, {"--force"});
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be handled, so the run has no chance to remove its temporary.
    EXPECT_EQ(Wait(pid).signal, SIGKILL);
    const std::vector<std::string> left = Temporaries();
    // Without a leftover the rest of the test would have nothing to show.
    ASSERT_EQ(left.size(), 1u);

    // A child that exits at once and is waited for yields the number of a process that has ended.
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ::waitpid(gone, nullptr, 0);
    const std::string name = fs::path(target).filename().string();
    // Carries this test's own process number, which is alive, and the same target: only the
    // running process speaks for keeping it. For out.txt and process 4242 the name is
    // ".out.txt.saving-4242-1-0".
    const std::string running = "." + name + ".saving-" + std::to_string(::getpid()) + "-1-0";
    // The opposite case: its process has ended, so only the different target speaks for keeping
    // it.
    const std::string other = ".other.txt.saving-" + std::to_string(gone) + "-1-0";
    WriteFile(Path(running), "a run still writing");
    WriteFile(Path(other), "another target's");

    // The small layer without the slow condition, for both formats, since this run is meant to
    // finish undisturbed.
    const Outcome run = Run({Layer("few", 12), "-o", target, "--force", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    std::vector<std::string> remaining = Temporaries();
    // A folder is listed in no particular order, so both lists are sorted. The killed run's file
    // is in neither expected name, so its survival would fail the comparison.
    std::sort(remaining.begin(), remaining.end());
    std::vector<std::string> expected{other, running};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(remaining, expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, Killed, ::testing::Values("txt", "xlsx"),
                         [](const auto& param) { return std::string(param.param); });

// Without --force, a file that takes the name while the export runs (another export that ended
// first, say) is never replaced.
class Race : public WhileWriting, public ::testing::WithParamInterface<const char*> {};

TEST_P(Race, FileMadeDuringTheExportIsKept) {
    const std::string target = Path(std::string("new.") + GetParam());
    const int pid = StartCaught(GetParam(), target, {});
    // Written only after the export has begun: made earlier, it would meet the ordinary refusal of
    // an existing file instead of the check at the end.
    WriteFile(target, "the other export's file");
    const Outcome run = Wait(pid);
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_NE(run.err.find("was made by someone else while"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(target), "the other export's file");
    // A run that gives way to the other file must also remove its own temporary.
    EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Formats, Race, ::testing::Values("txt", "xml", "xls", "xlsx"),
                         [](const auto& param) { return std::string(param.param); });

} // namespace
} // namespace tarnwick::reliability
