// Names from the data or the command line (paths, layers, fields) are quoted in every message
// with their control characters escaped: a name holding a line break, a tab or a terminal's
// escape sequence never splits a message over two lines or rewrites what the terminal shows.

#include "EndToEnd.h"

#include <filesystem>

namespace tarnwick::reliability {
namespace {

namespace fs = std::filesystem;

// The first line of what the run said; the whole of it when it said one line.
std::string FirstLine(const std::string& err) {
    return err.substr(0, err.find('\n'));
}

const std::string kOdd = "odd\n\tname\x1b[2J";
const std::string kOddShown = "odd\\n\\tname\\x1B[2J";

class NamesInMessages : public EndToEnd {
public:
    // A GeoJSON layer of the odd name, whose field is of the odd name too, in a file of that
    // name; its second shape is damaged.
    std::string Dataset() {
        fs::create_directory(Path(kOdd));
        const std::string path = Path(kOdd + "/" + kOdd + ".geojson");
        WriteFile(path, R"({"type":"FeatureCollection","name":"odd\n\tname\u001b[2J","features":[
{"type":"Feature","properties":{"odd\n\tname\u001b[2J":1},"geometry":{"type":"Point","coordinates":[1,2]}},
{"type":"Feature","properties":{"odd\n\tname\u001b[2J":2},"geometry":{"type":"Point","coordinates":[1]}}]})");
        return path;
    }
    std::string Shown(const std::string& path) const {
        std::string shown = path;
        for (size_t at; (at = shown.find(kOdd)) != std::string::npos;) {
            shown.replace(at, kOdd.size(), kOddShown);
        }
        return shown;
    }
};

TEST_F(NamesInMessages, AreQuotedWithTheirControlCharactersEscaped) {
    const std::string data = Dataset();
    const std::string shownData = "'" + Shown(data) + "'";

    // The export's failure: the layer, the dataset.
    Outcome run = Run({data, "-o", Path("out.txt"), "-q"});
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_NE(FirstLine(run.err).find("feature 1 of layer '" + kOddShown + "' of " + shownData),
              std::string::npos)
        << run.err;

    // The host's refusals: an existing output, a field and a layer of no such name.
    const std::string output = Path(kOdd + ".txt");
    WriteFile(output, "earlier");
    run = Run({data, "-o", output, "-q"});
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_EQ(run.err,
              "tarnwick2xl: '" + Shown(output) + "' exists; add --force to overwrite it\n");
    run = Run({data, "-o", Path("out.txt"), "--field", kOdd + "!", "-q"});
    EXPECT_TRUE(EndedWith(run, {2}));
    EXPECT_NE(run.err.find("'" + kOddShown + "!' names no field of '" + kOddShown +
                           "'; its fields are 'FID', '" + kOddShown + "'"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    run = Run({data, "-o", Path("out.txt"), "--layer", kOdd + "!", "-q"});
    EXPECT_TRUE(EndedWith(run, {2}));
    EXPECT_NE(run.err.find("no layer named '" + kOddShown + "!'; the exportable layers are '" +
                           kOddShown + "'"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;

    // A dataset that cannot be opened; an output in a folder that does not exist.
    run = Run({Path(kOdd + "/none.geojson"), "--list"});
    EXPECT_TRUE(EndedWith(run, {2}));
    EXPECT_NE(run.err.find("'" + Shown(Path(kOdd + "/none.geojson")) + "'"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    run = Run({data, "-o", Path(kOdd + "/nowhere/out.txt"), "-q"});
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_NE(FirstLine(run.err).find("'" + Shown(Path(kOdd + "/nowhere/out.txt")) + "'"),
              std::string::npos)
        << run.err;
}

// The listing shows each name on its own line, escaped as the messages show it.
TEST_F(NamesInMessages, ListingKeepsEachNameOnItsLine) {
    const Outcome run = Run({Dataset(), "--list"});
    ASSERT_TRUE(EndedWith(run, {0}));
    EXPECT_EQ(run.out, "Spatial reference: WGS 84\n" + kOddShown +
                           "  Point  2 features\n    FID (object ID, type 6)\n    " + kOddShown +
                           " (Integer, type 1)\n");
}

} // namespace
} // namespace tarnwick::reliability
