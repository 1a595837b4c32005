/*
 * Passes literal argument lists to ParseDesktopArguments and checks either the fields of the
 * DesktopOptions it returns or that it throws UsageError. The lists hold no program name, and no
 * dataset has to exist, since the names are only compared as text. One case reads docs/desktop.md
 * from the source tree instead and compares the block quoted there with kDesktopUsage.
 */
#include "hosts/desktop/DesktopOptions.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace tarnwick::desktop {
namespace {

TEST(DesktopOptions, DatasetsAndOptionsInAnyOrder) {
    // Values come both apart and after "=", between the datasets. What follows "--" is an operand
    // in spite of its dashes, so "--odd.gpkg" ends as the third dataset.
    const DesktopOptions options =
        ParseDesktopArguments({"a.gpkg", "--srs", "EPSG:3857", "b.shp", "--choose-layer=roads",
                               "--export-to", "r.xls", "--", "--odd.gpkg"});
    EXPECT_EQ(options.datasets, (std::vector<std::string>{"a.gpkg", "b.shp", "--odd.gpkg"}));
    EXPECT_EQ(options.srs, "EPSG:3857");
    EXPECT_EQ(options.chooseLayer, "roads");
    EXPECT_EQ(options.exportTo, "r.xls");
    EXPECT_TRUE(options.openDialog) << "choosing a layer needs the dialog";
    EXPECT_FALSE(options.help);
}

// The desktop host's page quotes --help whole, as the man page is made from it.
TEST(DesktopOptions, TheDesktopPageQuotesTheHelpText) {
    std::ifstream in(TARNWICK_SOURCE_DIR "/docs/desktop.md");
    const std::string page{std::istreambuf_iterator<char>(in), {}};
    const auto heading = page.find("## Its options\n");
    ASSERT_NE(heading, std::string::npos);
    // The 8 is the length of the fence line with its newline, so begin is the first quoted
    // character. Searching from the heading passes over text blocks earlier in the page.
    const auto begin = page.find("```text\n", heading) + 8;
    // The newline before the closing fence stays in the compared text, so the two are equal only
    // if kDesktopUsage ends with a newline too.
    const auto end = page.find("```\n", begin);
    EXPECT_EQ(page.substr(begin, end - begin), kDesktopUsage)
        << "docs/desktop.md's copy of --help differs from it";
}

TEST(DesktopOptions, NoDatasetIsAnEmptyMap) {
    EXPECT_TRUE(ParseDesktopArguments({}).datasets.empty());
    EXPECT_EQ(ParseDesktopArguments({"--srs=EPSG:3857"}).srs, "EPSG:3857");
}

TEST(DesktopOptions, OpenDialogAloneAndHelpWithoutDatasets) {
    EXPECT_TRUE(ParseDesktopArguments({"a.gpkg", "--open-dialog"}).openDialog);
    EXPECT_FALSE(ParseDesktopArguments({"a.gpkg"}).openDialog);
    EXPECT_TRUE(ParseDesktopArguments({"--help"}).help);
    EXPECT_TRUE(ParseDesktopArguments({"-h"}).help);
    EXPECT_TRUE(ParseDesktopArguments({"--version"}).version);
}

TEST(DesktopOptions, CommandLinesThatMakeNoSenseAreUsageErrors) {
    const std::vector<std::vector<std::string>> wrong{{"--open-dialog"},
                                                      {"--choose-layer", "roads"},
                                                      {"a.gpkg", "--srs"},
                                                      {"a.gpkg", "--where=x"},
                                                      {"a.gpkg", "--geodesic=yes"},
                                                      {"-x", "a.gpkg"},
                                                      {"a.gpkg", "--export-to", "r.xls"}};
    for (const auto& arguments : wrong) {
        // One EXPECT_THROW serves every list, so the trace is what tells which list failed.
        SCOPED_TRACE(::testing::PrintToString(arguments));
        EXPECT_THROW(ParseDesktopArguments(arguments), UsageError);
    }
}

} // namespace
} // namespace tarnwick::desktop
