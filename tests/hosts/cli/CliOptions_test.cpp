/*
 * Checks how the words of a command line become a CliOptions value. Most tests hand
 * ParseCommandLine a list of words without the program's name, then read the fields of the result
 * or expect a UsageError. Some results go on to ExportsSeveralLayers and ExportThreads, which
 * derive an answer from the parsed options, while FormatFromExtension is asked on its own with a
 * file name. One test reads a documentation page from the source tree and holds it against kUsage,
 * so a change to the help text has to be made in both places.
 */
#include "hosts/cli/CliOptions.h"
#include "platform/posix/AvailableCores.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace tarnwick::cli {
namespace {

TEST(CliOptions, ParsesAnExport) {
    // Words that belong to no option are datasets, in the order given. Repeated --field values
    // keep their order too: B stays before A.
    const auto options =
        ParseCommandLine({"a.gpkg", "b.shp", "--layer", "L", "-o", "out.xls", "--field", "B",
                          "--field", "A", "--area", "--where", "x > 1", "--kind", "polygon", "-q"});
    EXPECT_EQ(options.datasets, (std::vector<std::string>{"a.gpkg", "b.shp"}));
    EXPECT_EQ(options.layers, std::vector<std::string>{"L"});
    // Two datasets with a single --layer still do not count as several layers.
    EXPECT_FALSE(ExportsSeveralLayers(options));
    EXPECT_EQ(options.output, "out.xls");
    EXPECT_EQ(options.fields, (std::vector<std::string>{"B", "A"}));
    EXPECT_TRUE(options.area);
    EXPECT_TRUE(options.selected) << "--where implies --selected";
    EXPECT_EQ(options.kind, 2);
    EXPECT_TRUE(options.quiet);
}

TEST(CliOptions, WrongUsageIsAUsageError) {
    // From the fourth row on, a dataset and an output are present, so the refusal has to come from
    // the words after them. The --threads rows cover zero, trailing text, a negative number and
    // one too large. The last four refuse a layer named twice, names together with --all-layers,
    // and --kind with more than one layer.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {},
             {"a.gpkg"},
             {"a.gpkg", "-o"},
             {"a.gpkg", "-o", "x", "--bogus"},
             {"a.gpkg", "-o", "x", "--kind", "circle"},
             {"a.gpkg", "-o", "x", "--format", "pdf"},
             {"a.gpkg", "-o", "x", "--threads", "0"},
             {"a.gpkg", "-o", "x", "--threads", "2x"},
             {"a.gpkg", "-o", "x", "--threads", "-3"},
             {"a.gpkg", "-o", "x", "--threads", "99999"},
             {"a.gpkg", "-o", "x", "--layer", "a", "--layer", "a"},
             {"a.gpkg", "-o", "x", "--layer", "a", "--all-layers"},
             {"a.gpkg", "-o", "x", "--all-layers", "--kind", "point"},
             {"a.gpkg", "-o", "x", "--layer", "a", "--layer", "b", "--kind", "point"}}) {
        EXPECT_THROW(ParseCommandLine(arguments), UsageError);
    }
    // Help needs neither a dataset nor an output, and --list lifts the need for an output: a.gpkg
    // alone is refused above.
    EXPECT_NO_THROW(ParseCommandLine({"--help"}));
    EXPECT_NO_THROW(ParseCommandLine({"a.gpkg", "--list"}));
}

TEST(CliOptions, ValuesAfterEqualsAndDatasetsAfterDoubleDash) {
    // After the bare double dash a leading dash has no meaning, so --list becomes the second
    // dataset and the list flag stays false. XLSX in capitals is accepted as xlsx.
    const auto options = ParseCommandLine(
        {"--output=out.dat", "--format=XLSX", "--id=code", "--", "-parcels.gpkg", "--list"});
    EXPECT_EQ(options.datasets, (std::vector<std::string>{"-parcels.gpkg", "--list"}));
    EXPECT_FALSE(options.list);
    EXPECT_EQ(options.output, "out.dat");
    EXPECT_EQ(options.id, "code");
    EXPECT_EQ(options.format, "excel");
    EXPECT_EQ(options.workbookFormat, WorkbookFormat::Xlsx);
}

TEST(CliOptions, FormatNamesTheWorkbookFileFormatOrLeavesItToTheExtension) {
    auto workbook = [](const char* format) {
        return ParseCommandLine({"a.gpkg", "-o", "x", "--format", format}).workbookFormat;
    };
    EXPECT_EQ(workbook("xls"), WorkbookFormat::Xls);
    EXPECT_EQ(workbook("xlsx"), WorkbookFormat::Xlsx);
    // The name excel leaves open which of the two workbook formats is meant. Parsing does not
    // settle it from the output's name either: x.xlsx without --format still gives ByExtension.
    EXPECT_EQ(workbook("excel"), WorkbookFormat::ByExtension);
    EXPECT_EQ(ParseCommandLine({"a.gpkg", "-o", "x.xlsx"}).workbookFormat,
              WorkbookFormat::ByExtension);
    EXPECT_EQ(ParseCommandLine({"a.gpkg", "-o", "x", "--format", "txt"}).format, "txt");
}

TEST(CliOptions, RefusedValuesNameTheChoicesAndTheNearest) {
    // Returns the refusal's text, or "accepted" when nothing was thrown, so a value let through by
    // mistake shows up as a text mismatch.
    auto refusal = [](const std::vector<std::string>& arguments) {
        try {
            ParseCommandLine(arguments);
        } catch (const UsageError& error) {
            return std::string(error.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(refusal({"a.gpkg", "-o", "x", "--format", "xslx"}),
              "--format takes xls, xlsx, xml or txt (or excel), not 'xslx'; did you mean 'xlsx'?");
    EXPECT_EQ(refusal({"a.gpkg", "-o", "x", "--format=text"}),
              "--format takes xls, xlsx, xml or txt (or excel), not 'text'; did you mean 'txt'?");
    // No choice is near enough to pdf, so the message ends without a suggestion.
    EXPECT_EQ(refusal({"a.gpkg", "-o", "x", "--format", "pdf"}),
              "--format takes xls, xlsx, xml or txt (or excel), not 'pdf'");
    EXPECT_EQ(refusal({"a.gpkg", "-o", "x", "--kind=poligon"}),
              "--kind takes point, polyline or polygon, not 'poligon'; did you mean 'polygon'?");
    EXPECT_EQ(refusal({"a.gpkg", "-o", "x", "--all-feilds"}),
              "unknown option '--all-feilds'; did you mean '--all-fields'?");
}

TEST(CliOptions, SeveralLayersInTheOrderGivenOrAllOfThem) {
    const auto two =
        ParseCommandLine({"a.gpkg", "--layer", "roads", "--layer", "parcels", "-o", "x"});
    EXPECT_EQ(two.layers, (std::vector<std::string>{"roads", "parcels"}));
    EXPECT_TRUE(ExportsSeveralLayers(two));
    // Only the options are passed in, so --all-layers counts as several however many layers the
    // dataset holds.
    EXPECT_TRUE(ExportsSeveralLayers(ParseCommandLine({"a.gpkg", "--all-layers", "-o", "x"})));
    EXPECT_FALSE(ExportsSeveralLayers(ParseCommandLine({"a.gpkg", "-o", "x"})));
}

TEST(CliOptions, ThreadsAreTheOptionElseTheCoresAndForAWorkbookAtMostItsLimit) {
    for (const bool workbook : {false, true}) {
        SCOPED_TRACE(workbook ? "workbook" : "text");
        EXPECT_EQ(
            ExportThreads(ParseCommandLine({"a.gpkg", "-o", "x", "--threads", "1"}), workbook), 1);
        EXPECT_EQ(
            ExportThreads(ParseCommandLine({"a.gpkg", "-o", "x", "--threads", "12"}), workbook),
            12);
    }
    const auto byDefault = ParseCommandLine({"a.gpkg", "-o", "x"});
    const int cores = posix::AvailableCores();
    EXPECT_EQ(ExportThreads(byDefault, false), cores);
    // On a machine with no more cores than the limit, this gives the same number as the text
    // export above.
    EXPECT_EQ(ExportThreads(byDefault, true), std::min(cores, kWorkbookThreadLimit));
}

TEST(CliOptions, TakesGdalsOptionsWhereverTheyStandAndRefusesTheirMisuse) {
    // --spat takes the four words after it, so -1 and -2 are numbers here and not options, and
    // a.csv is the first word left to be a dataset. --config takes two words, K and V.
    const auto options = ParseCommandLine({"--spat", "-1", "-2", "1", "2", "a.csv", "--oo",
                                           "X_POSSIBLE_NAMES=x", "-o", "x", "--config", "K", "V"});
    EXPECT_EQ(options.datasets, std::vector<std::string>{"a.csv"});
    EXPECT_EQ(options.source.openOptions, std::vector<std::string>{"X_POSSIBLE_NAMES=x"});
    // The next check dereferences the filter, so the test has to stop here if there is none.
    ASSERT_TRUE(options.source.spatialFilter);
    EXPECT_EQ(options.source.spatialFilter->minX, -1);
    EXPECT_EQ(options.config, (std::vector<gdal::ConfigOption>{{"K", "V"}}));
    EXPECT_THROW(ParseCommandLine({"a.gpkg", "b.gpkg", "--sql", "SELECT 1", "-o", "x"}),
                 UsageError);
    EXPECT_THROW(ParseCommandLine({"a.gpkg", "--spat", "1", "2", "-o", "x"}), UsageError);
    EXPECT_NE(kUsage.find("--spat-srs CRS"), std::string::npos);
}

// The command line's page quotes --help whole, so that the page, --help and the man page made
// from it say one thing.
TEST(CliOptions, TheCommandLinePageQuotesTheHelpText) {
    std::ifstream in(TARNWICK_SOURCE_DIR "/docs/command-line.md");
    const std::string page{std::istreambuf_iterator<char>(in), {}};
    const std::string opening = "## Every option\n";
    // The search for the text block starts at this heading, so an earlier block on the page cannot
    // be taken for the help.
    const auto heading = page.find(opening);
    ASSERT_NE(heading, std::string::npos) << "docs/command-line.md has no " << opening;
    // The 8 is the length of the opening fence: three backticks, the word text and the newline.
    // The newline before the closing fence stays part of the comparison.
    const auto begin = page.find("```text\n", heading) + 8;
    const auto end = page.find("```\n", begin);
    EXPECT_EQ(page.substr(begin, end - begin), kUsage)
        << "docs/command-line.md's copy of --help differs from it; paste `tarnwick2xl --help`";
}

// The extension's case does not matter, and a name without a known extension falls back to txt.
TEST(CliOptions, ExtensionChoosesTheOutput) {
    EXPECT_EQ(FormatFromExtension("a.XLS"), "excel");
    EXPECT_EQ(FormatFromExtension("a.xlsx"), "excel");
    EXPECT_EQ(FormatFromExtension("a.xml"), "xml");
    EXPECT_EQ(FormatFromExtension("a.csv"), "txt");
    EXPECT_EQ(FormatFromExtension("noextension"), "txt");
}

} // namespace
} // namespace tarnwick::cli
