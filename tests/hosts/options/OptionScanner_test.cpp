/*
 * Checks how ScanArguments splits a command line and which name NearestName proposes for a
 * mistyped one. Scanned turns a scan into one line of text, and an OptionError into its message
 * after "error: ", so that good and bad command lines share one table of cases. The table of
 * options is small and chosen so that some wrong spellings have one near option and others have
 * none or several.
 */
#include "hosts/options/OptionScanner.h"

#include <gtest/gtest.h>

namespace tarnwick::hostopts {
namespace {

// Each entry holds the long name, the short letter or 0 for none, whether a value is taken, and
// how many. 'force' and 'format' share their first letter, so -f suggests neither, while -w can
// only point to 'where'.
constexpr OptionSpec kOptions[] = {
    {"output", 'o', true}, {"quiet", 'q'},       {"where", 0, true}, {"force"},
    {"format", 0, true},   {"spat", 0, true, 4},
};

// The scanned arguments as one line, "name=value" for an option and "[operand]" for an
// operand, or the error's message.
std::string Scanned(const std::vector<std::string>& arguments) {
    try {
        std::string line;
        for (const auto& argument : ScanArguments(kOptions, arguments)) {
            line += line.empty() ? "" : " ";
            std::string values;
            for (const auto& value : argument.values) {
                // The bar shows where one value ends: four arguments after --spat give "-1|2|3|4",
                // while "--spat=1,2,3,4" stays one value and is not split at its commas.
                values += (values.empty() ? "" : "|") + value;
            }
            // A flag has nothing after its "=", so "quiet=" looks the same as an option with an
            // empty value, such as "output=" from "--output=".
            line += argument.IsOperand() ? "[" + argument.value + "]"
                                         : std::string(argument.name) + "=" + values;
        }
        return line;
    } catch (const OptionError& error) {
        return std::string("error: ") + error.what();
    }
}

// One command line and the line Scanned must return for it, either the arguments or the error.
struct ScanCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* scanned;
};

void PrintTo(const ScanCase& scan, std::ostream* os) {
    *os << scan.name;
}

class Scanning : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scanning, FollowsTheGnuConventions) {
    // Scanned catches the OptionError itself, so an expected error is compared as text like any
    // other result.
    EXPECT_EQ(Scanned(GetParam().arguments), GetParam().scanned);
}

// An option that takes a value takes the next argument whatever it looks like: "-1 > x" belongs to
// --where and "-" to -o. In "-qo x.txt" the flag q is followed by o, which takes x.txt. After the
// first "--" everything is an operand, a second "--" included.
INSTANTIATE_TEST_SUITE_P(
    Cases, Scanning,
    ::testing::Values(
        ScanCase{"LongWithValueApart", {"a.gpkg", "--output", "x.txt"}, "[a.gpkg] output=x.txt"},
        ScanCase{"LongWithValueAfterEquals", {"--output=x.txt", "a.gpkg"}, "output=x.txt [a.gpkg]"},
        ScanCase{"OnlyTheFirstEqualsSplits", {"--where=a = 'b=c'"}, "where=a = 'b=c'"},
        ScanCase{"EmptyValueAfterEquals", {"--output="}, "output="},
        ScanCase{"ValueThatLooksLikeAnOption",
                 {"--where", "-1 > x", "-o", "-"},
                 "where=-1 > x output=-"},
        ScanCase{"SeveralValuesApart", {"--spat", "-1", "2", "3", "4", "a"}, "spat=-1|2|3|4 [a]"},
        ScanCase{"SeveralValuesAfterEqualsAreOne", {"--spat=1,2,3,4"}, "spat=1,2,3,4"},
        ScanCase{"TooFewOfSeveralValues", {"--spat", "1", "2"}, "error: --spat needs 4 values"},
        ScanCase{"ShortWithValueJoined", {"-ox.txt"}, "output=x.txt"},
        ScanCase{"ShortLettersGrouped", {"-qo", "x.txt"}, "quiet= output=x.txt"},
        ScanCase{"LoneDashIsAnOperand", {"-"}, "[-]"},
        ScanCase{"DoubleDashEndsTheOptions",
                 {"-q", "--", "--force", "-o", "--"},
                 "quiet= [--force] [-o] [--]"},
        ScanCase{"MistypedLongOptionNamesTheNearest",
                 {"--ouptut", "x"},
                 "error: unknown option '--ouptut'; did you mean '--output'?"},
        ScanCase{"PrefixOfOneOptionNamesIt",
                 {"--qui"},
                 "error: unknown option '--qui'; did you mean '--quiet'?"},
        ScanCase{"MistypedOptionWithEqualsNamesTheNearest",
                 {"--fromat=xml"},
                 "error: unknown option '--fromat'; did you mean '--format'?"},
        ScanCase{"UnknownOptionNearNothing", {"--layers"}, "error: unknown option '--layers'"},
        ScanCase{"UnknownShortLetterOfOneOption",
                 {"-w", "x"},
                 "error: unknown option '-w'; did you mean '--where'?"},
        ScanCase{"UnknownShortLetterOfSeveralOptions", {"-f"}, "error: unknown option '-f'"},
        ScanCase{"ValueGivenToAFlag", {"--force=yes"}, "error: --force takes no value"},
        ScanCase{"ValueMissingAtTheEnd", {"a.gpkg", "--output"}, "error: --output needs a value"},
        ScanCase{"ShortValueMissingAtTheEnd", {"-qo"}, "error: -o needs a value"}),
    [](const auto& param) { return std::string(param.param.name); });

// An empty answer means that no name is near enough or that several are equally good, so a caller
// suggests nothing rather than a wrong name.
TEST(NearestName, TheOneMeantOrNone) {
    constexpr std::string_view kFormats[] = {"xls", "xlsx", "xml", "txt", "excel"};
    EXPECT_EQ(NearestName("xslx", kFormats), "xlsx") << "two letters swapped";
    EXPECT_EQ(NearestName("XLSX", kFormats), "xlsx") << "letter case aside";
    // "exc" is two letters short, but it begins "excel" and no other name in the list.
    EXPECT_EQ(NearestName("exc", kFormats), "excel") << "the one it begins";
    EXPECT_EQ(NearestName("xl", kFormats), "") << "it begins two";
    EXPECT_EQ(NearestName("pdf", kFormats), "");
    EXPECT_EQ(NearestName("xmm", kFormats), "xml");
    // Swapping the last two letters gives "xml" and replacing the last gives "xls". A swap counts
    // as one change, like a replacement, so the two tie and neither is named.
    EXPECT_EQ(NearestName("xlm", kFormats), "") << "as near to xls as to xml";
    constexpr std::string_view kKinds[] = {"point", "polyline", "polygon"};
    EXPECT_EQ(NearestName("poligon", kKinds), "polygon");
    // The empty text begins every name, so it singles out none.
    EXPECT_EQ(NearestName("", kKinds), "");
}

} // namespace
} // namespace tarnwick::hostopts
