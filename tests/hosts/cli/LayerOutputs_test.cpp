// The files of a run of several layers: named after each layer beside the output, safe and
// unique as file names.

#include "hosts/cli/LayerOutputs.h"

#include <gtest/gtest.h>

namespace tarnwick::cli {
namespace {

struct PathCase {
    const char* name;
    std::string output;
    std::vector<std::string> layers;
    std::vector<std::string> expected;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class LayerFiles : public ::testing::TestWithParam<PathCase> {};

TEST_P(LayerFiles, AreNamedAfterTheirLayersBesideTheOutput) {
    EXPECT_EQ(LayerFilePaths(GetParam().output, GetParam().layers), GetParam().expected);
}

// A layer's part of a 255-byte name: "out-" and ".txt" leave 247 bytes, and a two-byte letter
// that would straddle the limit is left out whole.
const std::string kLong = std::string(246, 'a') + "\xC3\xA9" + "tail";

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerFiles,
    ::testing::Values(
        PathCase{"BesideTheOutputInItsFolder",
                 "results/2024/out.txt",
                 {"parcels", "roads"},
                 {"results/2024/out-parcels.txt", "results/2024/out-roads.txt"}},
        PathCase{"WithoutAnExtension", "out", {"parcels"}, {"out-parcels"}},
        PathCase{"SlashesAndControlCharacters",
                 "out.xml",
                 {"a/b", "tab\there\x7F"},
                 {"out-a_b.xml", "out-tab_here_.xml"}},
        PathCase{
            "LeadingDotsAndAnEmptyName", "out.txt", {"..", ""}, {"out-__.txt", "out-layer.txt"}},
        PathCase{"SameNameOnceSafeOrWithoutRegardToCase",
                 "out.txt",
                 {"a/b", "a_b", "A_B"},
                 {"out-a_b.txt", "out-a_b_2.txt", "out-A_B_3.txt"}},
        PathCase{"WithoutRegardToCaseInEveryScript",
                 "out.txt",
                 {"ärzte", "ÄRZTE", "Ճանապարհ", "ճանապարհ"},
                 {"out-ärzte.txt", "out-ÄRZTE_2.txt", "out-Ճանապարհ.txt", "out-ճանապարհ_2.txt"}},
        PathCase{"CutWithinTheNameLimit",
                 "out.txt",
                 {kLong},
                 {"out-" + std::string(246, 'a') + ".txt"}}));

TEST(LayerSheets, AreValidAndUniqueInTheLayersOrder) {
    EXPECT_EQ(LayerSheetNames({"roads", "Roads", "a:b", "a?b"}),
              (std::vector<std::string>{"roads", "Roads_2", "a_b", "a_b_2"}));
}

} // namespace
} // namespace tarnwick::cli
