/*
 * Takes argument lists from raw text to checked source options: ScanArguments splits them,
 * TakeGdalArgument collects GDAL's, and CheckedSourceOptions judges the collection against the
 * number of datasets. Take does the first two steps and returns what was left for the host, so a
 * test calls it before CheckedSourceOptions on the same GdalArguments. The tests check the
 * collected values, the leftovers and the messages of refused input.
 */
#include "hosts/options/GdalArguments.h"

#include <gtest/gtest.h>

namespace tarnwick::hostopts {
namespace {

constexpr OptionSpec kHostOptions[] = {{"output", 'o', true}};

// Scans the arguments with a host's option beside GDAL's and takes GDAL's; the operands and the
// host's options left over, joined by blanks.
std::string Take(const std::vector<std::string>& arguments, GdalArguments& into) {
    // The scan goes over the arguments once, so it needs the host's and GDAL's options in one
    // table; an option missing from it would be an error and not a leftover.
    std::vector<OptionSpec> specs(std::begin(kHostOptions), std::end(kHostOptions));
    specs.insert(specs.end(), GdalOptionSpecs().begin(), GdalOptionSpecs().end());
    std::string rest;
    for (const auto& argument : ScanArguments(specs, arguments)) {
        // False means that the argument is not one of GDAL's, and the host has to deal with it.
        if (!TakeGdalArgument(argument, into)) {
            // `given` is the option as it was typed and is empty for an operand, so "-o" with
            // "out.txt" is written "-oout.txt" and the operand simply "a.csv".
            rest += (rest.empty() ? "" : " ") + argument.given + argument.value;
        }
    }
    return rest;
}

TEST(GdalArguments, TakesEachOptionInBothSpellingsAndLeavesTheOthers) {
    GdalArguments taken;
    const std::string rest = Take({"a.csv",
                                   "--oo",
                                   "X_POSSIBLE_NAMES=lon",
                                   "--open-option=Y_POSSIBLE_NAMES=lat",
                                   "--config",
                                   "GDAL_HTTP_TIMEOUT",
                                   "5",
                                   "--config=CPL_DEBUG=OFF",
                                   "--sql",
                                   "SELECT * FROM a",
                                   "--dialect=SQLITE",
                                   "--spat",
                                   "-10",
                                   "-5.5",
                                   "10",
                                   "5.5",
                                   "--spat-srs",
                                   "EPSG:4326",
                                   "--geom-field",
                                   "centre",
                                   "-o",
                                   "out.txt"},
                                  taken);
    EXPECT_EQ(rest, "a.csv -oout.txt");
    // The 1 is the number of datasets. It matters here because of --sql, which is refused with 2.
    const gdal::GdalSourceOptions options = CheckedSourceOptions(taken, 1);
    EXPECT_EQ(options.openOptions,
              (std::vector<std::string>{"X_POSSIBLE_NAMES=lon", "Y_POSSIBLE_NAMES=lat"}));
    // The configuration options are read from `taken`, as they are not part of the checked source
    // options. "KEY VALUE" and "KEY=VALUE" end as the same kind of pair.
    EXPECT_EQ(taken.config,
              (std::vector<gdal::ConfigOption>{{"GDAL_HTTP_TIMEOUT", "5"}, {"CPL_DEBUG", "OFF"}}));
    EXPECT_EQ(options.sql, "SELECT * FROM a");
    EXPECT_EQ(options.dialect, "SQLITE");
    ASSERT_TRUE(options.spatialFilter);
    // The box is given as minX, minY, maxX, maxY. "-10" and "-5.5" are taken as values although
    // they start with a dash.
    EXPECT_EQ(options.spatialFilter->minX, -10);
    EXPECT_EQ(options.spatialFilter->minY, -5.5);
    EXPECT_EQ(options.spatialFilter->maxX, 10);
    EXPECT_EQ(options.spatialFilter->maxY, 5.5);
    EXPECT_EQ(options.spatialFilter->srs, "EPSG:4326");
    EXPECT_EQ(options.geometryField, "centre");

    GdalArguments joined;
    // Joined by "=", the box is a single argument whose numbers may be parted by commas, blanks or
    // both.
    Take({"--spat=1,2, 3 4"}, joined);
    ASSERT_TRUE(joined.source.spatialFilter);
    EXPECT_EQ(joined.source.spatialFilter->maxY, 4);
}

// One refused command line: its arguments, the number of datasets it is checked against, and a
// part of the message it must give.
struct Refusal {
    const char* name;
    std::vector<std::string> arguments;
    size_t datasets;
    const char* message;
};

// GoogleTest finds this by its name and prints the case's name with it, where it would otherwise
// print the bytes of the struct.
void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

class GdalArgumentRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(GdalArgumentRefusals, SayWhyAndShowNoSecret) {
    // The refusal may come from the scan, from taking the argument or from the final check, so all
    // of them stand inside the try.
    try {
        GdalArguments taken;
        Take(GetParam().arguments, taken);
        CheckedSourceOptions(taken, GetParam().datasets);
        FAIL() << "not refused";
    } catch (const OptionError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
        // The cases with S3cr3t put a colon where "=" belongs. A message that quoted the malformed
        // argument whole would show the password and fail here.
        EXPECT_EQ(std::string(e.what()).find("S3cr3t"), std::string::npos) << e.what();
    }
}

// Missing values are found while scanning; rules between options, such as --spat-srs without
// --spat, need the whole line. In BoxTurnedOver the numbers 10 0 0 10 put minX at 10 above maxX at
// 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, GdalArgumentRefusals,
    ::testing::Values(
        Refusal{"OpenOptionWithoutName", {"--oo", "PASSWORD:S3cr3t"}, 1, "takes NAME=VALUE"},
        Refusal{"OpenOptionMissing", {"--oo"}, 1, "--oo needs a value"},
        Refusal{"ConfigWithoutValue", {"--config=PASSWORD:S3cr3t"}, 1, "KEY VALUE"},
        Refusal{"ConfigOfOneArgument", {"--config", "GDAL_HTTP_USERPWD"}, 1, "needs 2 values"},
        Refusal{"BoxOfThreeNumbers", {"--spat", "1", "2", "3"}, 1, "needs 4 values"},
        Refusal{"BoxOfThreeNumbersJoined", {"--spat=1,2,3"}, 1, "four numbers"},
        Refusal{"BoxNotANumber", {"--spat", "1", "2", "x", "4"}, 1, "not 'x'"},
        Refusal{"BoxTurnedOver", {"--spat", "10", "0", "0", "10"}, 1, "at most its maximum"},
        Refusal{"BoxNotFinite", {"--spat", "0", "0", "inf", "1"}, 1, "not 'inf'"},
        Refusal{"ReferenceWithoutBox", {"--spat-srs", "EPSG:4326"}, 1, "goes with --spat"},
        Refusal{"DialectWithoutStatement", {"--dialect", "SQLITE"}, 1, "goes with --sql"},
        Refusal{"EmptyStatement", {"--sql", " "}, 1, "needs a statement"},
        Refusal{"StatementOnTwoDatasets", {"--sql", "SELECT 1"}, 2, "one dataset, and 2"}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tarnwick::hostopts
