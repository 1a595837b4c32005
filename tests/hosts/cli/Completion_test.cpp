// The bash completion of the source tree, run by bash-completion's own helpers against the built
// command over the sample map: what Tab offers for the last word of a line.

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

const char* const kBashCompletion = "/usr/share/bash-completion/bash_completion";

// The offers for the last of `words`, one a line in byte order, as bash would list them.
std::string Offers(const std::vector<std::string>& words) {
    const std::string script = std::string("source ") + kBashCompletion + R"(
source "$1"
shift
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
_tarnwick2xl "$1" "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}" 2>/dev/null
((${#COMPREPLY[@]} == 0)) || printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort)";
    std::string command = "cd " + Quote(TARNWICK_SOURCE_DIR) + " && bash -c " + Quote(script) +
                          " completion " +
                          Quote(TARNWICK_SOURCE_DIR "/packaging/bash-completion/tarnwick2xl") +
                          " " + Quote(TARNWICK2XL_EXECUTABLE);
    for (const auto& word : words) {
        command += " " + Quote(word);
    }
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

struct CompletionCase {
    const char* name;
    std::vector<std::string> words; // after the command; the last is the one completed
    const char* offers;
};

void PrintTo(const CompletionCase& c, std::ostream* os) {
    *os << c.name;
}

class Completion : public ::testing::TestWithParam<CompletionCase> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kBashCompletion)) {
            GTEST_SKIP() << "bash-completion is not installed";
        }
    }
};

TEST_P(Completion, OffersWhatTheLineAsksFor) {
    EXPECT_EQ(Offers(GetParam().words), GetParam().offers);
}

const std::string kParcels = "examples/parcels.gpkg";
const std::string kNetwork = "examples/network.gpkg";

INSTANTIATE_TEST_SUITE_P(
    Lines, Completion,
    ::testing::Values(
        CompletionCase{"Options", {"--f"}, "--field\n--force\n--format\n"},
        CompletionCase{"Formats", {"x.gpkg", "--format", ""}, "excel\ntxt\nxls\nxlsx\nxml\n"},
        CompletionCase{"FormatAfterEquals", {"x.gpkg", "--format=x"}, "xls\nxlsx\nxml\n"},
        CompletionCase{"LayerNames",
                       {kParcels, "-o", "out.txt", kNetwork, "--layer", ""},
                       "parcels\npipes\nsensors\nwells\n"},
        CompletionCase{"FieldsOfTheLayersChosen",
                       {kParcels, kNetwork, "--layer", "pipes", "--layer=wells", "--field", ""},
                       "depth\ndiameter_mm\ndrilled\nfid\nlaid\nmaterial\nname\n"},
        CompletionCase{"FieldsOfEveryLayer",
                       {kParcels, kNetwork, "--id", "d"},
                       "depth\ndiameter_mm\ndrilled\n"},
        CompletionCase{"FieldAfterEquals", {kParcels, "--field=co"}, "code\n"},
        CompletionCase{"FieldsWithoutADataset", {"--id", ""}, ""},
        CompletionCase{"AfterDoubleDashEveryWordIsADataset", {kParcels, "--", "--f"}, ""},
        // The code after the authority's colon, which bash keeps apart from the word.
        CompletionCase{
            "ReferenceCodes", {kParcels, "--srs", "EPSG:385"}, "3850\n3851\n3852\n3854\n3857\n"},
        CompletionCase{"ReferenceCodesWithTheAuthorityInLowerCase",
                       {kParcels, "--srs=epsg:303"},
                       "3030\n3031\n3032\n3033\n30339\n3034\n30340\n3035\n3036\n3037\n"}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
