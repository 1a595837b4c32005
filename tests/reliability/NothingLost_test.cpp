// Nothing the user did not agree to lose: an existing file is removed only after Yes (--force),
// and an output that is a file the datasets are read from is refused before anything is deleted,
// whichever name, case, link or folder leads to it.

#include "EndToEnd.h"

#include <filesystem>
#include <functional>
#include <map>

namespace tarnwick::reliability {
namespace {

namespace fs = std::filesystem;

const char* kWells = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"depth":12},"geometry":{"type":"Point","coordinates":[5,45]}},
{"type":"Feature","properties":{"depth":30},"geometry":{"type":"Point","coordinates":[6,46]}}]})";

// Every file under the folder with its content.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().filename() != "stderr.txt") {
            files[entry.path().string()] = ReadFile(entry.path().string());
        }
    }
    return files;
}

class NothingLost : public EndToEnd {};

class ExistingOutput : public NothingLost, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExistingOutput, IsKeptWithoutForceAndReplacedWithIt) {
    const std::string data = FromGeoJson("wells.gpkg", kWells, "wells");
    const std::string target = Path(std::string("out.") + GetParam());
    WriteFile(target, "the user's earlier file");

    Outcome run = Run({data, "-o", target, "-q"});
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_EQ(run.err, "tarnwick2xl: '" + target + "' exists; add --force to overwrite it\n");
    EXPECT_EQ(ReadFile(target), "the user's earlier file");

    run = Run({data, "-o", target, "--force", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    const std::string format = GetParam();
    if (format == "txt") {
        EXPECT_EQ(ReadFile(target), "ID\r\n1\r\n2\r\n");
    } else {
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
    const auto before = Snapshot(folder);
    for (const char* format : {"txt", "xml", "excel"}) {
        const Outcome run = Run({dataset, "-o", output, "--format", format, "--force", "-q"});
        EXPECT_TRUE(EndedWith(run, {2})) << format;
        EXPECT_NE(run.err.find("refusing to write over the input dataset '" + dataset + "'"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(Snapshot(folder), before) << format;
    }
}

std::pair<std::string, std::string> Shapefile(NothingLost& test, const std::string& output) {
    return {test.FromGeoJson("wells.shp", kWells, "wells"), test.Path(output)};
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
                      return std::pair{data, test.Path("sub/../wells.gpkg")};
                  }},
        InputCase{"TheShp", [](NothingLost& test) { return Shapefile(test, "wells.shp"); }},
        InputCase{"TheDbfSidecar", [](NothingLost& test) { return Shapefile(test, "wells.dbf"); }},
        InputCase{"TheShxSidecar", [](NothingLost& test) { return Shapefile(test, "wells.shx"); }},
        InputCase{"ThePrjSidecar", [](NothingLost& test) { return Shapefile(test, "wells.prj"); }},
        InputCase{"AnUpperCaseSidecar",
                  [](NothingLost& test) {
                      test.FromGeoJson("wells.shp", kWells, "wells");
                      for (const char* extension : {"shp", "shx", "dbf", "prj"}) {
                          std::string upper = extension;
                          for (char& c : upper) {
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
                      fs::create_hard_link(data, test.Path("report.txt"));
                      return std::pair{data, test.Path("report.txt")};
                  }},
        InputCase{"AFileOfAFolderDataset",
                  [](NothingLost& test) {
                      fs::create_directory(test.Path("survey"));
                      test.FromGeoJson("survey/wells.shp", kWells, "wells");
                      return std::pair{test.Path("survey"), test.Path("survey/wells.dbf")};
                  }},
        InputCase{"AFileOfAFolderDatasetGivenWithASlash",
                  [](NothingLost& test) {
                      fs::create_directory(test.Path("survey"));
                      test.FromGeoJson("survey/wells.shp", kWells, "wells");
                      return std::pair{test.Path("survey/"), test.Path("survey/wells.shx")};
                  }}),
    [](const auto& param) { return std::string(param.param.name); });

// A new file beside the datasets is no threat to them.
TEST_F(NothingLost, NewFileInAFolderDatasetIsWritten) {
    fs::create_directory(Path("survey"));
    FromGeoJson("survey/wells.shp", kWells, "wells");
    const Outcome run = Run({Path("survey"), "-o", Path("survey/report.txt"), "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));
    EXPECT_EQ(ReadFile(Path("survey/report.txt")), "ID\r\n0\r\n1\r\n");
}

} // namespace
} // namespace tarnwick::reliability
