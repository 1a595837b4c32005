/*
 * Checks the command's bitmap in two independent ways. First its header fields are read straight
 * from the resource bytes. Then the same bytes are written to a temporary file, and ImageMagick's
 * identify and convert are run on it as child processes, their text output being parsed back into
 * a palette and a map of pixels. The second half needs both tools on the search path.
 */
#include "command/CommandBitmap.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tarnwick {
namespace {

// Reads `size` bytes, at most 4, as one number with the lowest byte first. It starts at the
// highest byte and shifts what it has left by 8 each time, so F6 00 00 00 gives 0xF6, which is
// 246. The caller must make sure that `at + size` stays inside the span.
uint32_t LittleEndian(std::span<const uint8_t> bytes, std::size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}

TEST(LoadBitmapResource, UnknownIdGivesNothing) {
    EXPECT_TRUE(LoadBitmapResource(0).empty());
    EXPECT_TRUE(LoadBitmapResource(102).empty());
}

TEST(LoadBitmapResource, HeadersDescribeA16By16FourBitBottomUpFile) {
    const std::span<const uint8_t> bmp = LoadBitmapResource(kCommandBitmapResource);
    // File header, info header, 16 palette entries of 4 bytes, then 16 rows: 14 + 40 + 64 + 128 =
    // 246. A row of 16 pixels at 4 bits takes 8 bytes, already a multiple of 4, so it needs no
    // padding. The assertion stops the test before the reads below could run past a shorter span.
    ASSERT_EQ(bmp.size(), 14u + 40u + 16u * 4u + 16u * 8u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(LittleEndian(bmp, 2, 4), bmp.size()); // bfSize
    EXPECT_EQ(LittleEndian(bmp, 6, 4), 0u);         // bfReserved1, bfReserved2
    // The pixels start right after the headers and the palette: 14 + 40 + 64 = 118.
    EXPECT_EQ(LittleEndian(bmp, 10, 4), 118u);      // bfOffBits
    EXPECT_EQ(LittleEndian(bmp, 14, 4), 40u);       // biSize
    EXPECT_EQ(LittleEndian(bmp, 18, 4), 16u);       // biWidth
    EXPECT_EQ(LittleEndian(bmp, 22, 4), 16u);       // biHeight, positive
    EXPECT_EQ(LittleEndian(bmp, 26, 2), 1u);        // biPlanes
    EXPECT_EQ(LittleEndian(bmp, 28, 2), 4u);        // biBitCount
    EXPECT_EQ(LittleEndian(bmp, 30, 4), 0u);        // biCompression: BI_RGB
    EXPECT_EQ(LittleEndian(bmp, 34, 4), 128u);      // biSizeImage
    EXPECT_EQ(LittleEndian(bmp, 46, 4), 16u);       // biClrUsed
    EXPECT_EQ(LittleEndian(bmp, 50, 4), 0u);        // biClrImportant
}

struct CommandOutput {
    // Stays -1 when the command could not be started, so a caller's comparison with 0 fails then
    // too.
    int status = -1;
    std::string text;
};

// Runs a shell command and collects everything it prints. Error output is folded into the same
// text, so a failed expectation can show why the tool complained. The status is the one pclose
// gives, which is 0 only for a normal exit with code 0.
CommandOutput RunCommand(const std::string& command) {
    CommandOutput output;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char chunk[4096];
    std::size_t n = 0;
    // Reads until fread gives 0, and appends by count because a chunk has no terminating zero.
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        output.text.append(chunk, n);
    }
    output.status = ::pclose(pipe);
    return output;
}

// ImageMagick (identify, convert) reads the bitmap as a file; it knows nothing of our code.
class CommandBitmapRead : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes that run side by side from writing or removing each
        // other's file.
        path_ = ::testing::TempDir() + "command-bitmap-" + std::to_string(::getpid()) + ".bmp";
        const std::span<const uint8_t> bmp = LoadBitmapResource(kCommandBitmapResource);
        // The stream is a temporary that closes at the end of this statement, so the file is fully
        // written before a tool opens it.
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bmp.data()), static_cast<long>(bmp.size()));
    }
    static void TearDownTestSuite() { std::remove(path_.c_str()); }

    // "#RRGGBB" of every pixel by "x,y", as convert enumerates them.
    static std::map<std::string, std::string> Pixels() {
        const CommandOutput output = RunCommand("convert '" + path_ + "' txt:-");
        EXPECT_EQ(output.status, 0) << output.text;
        std::map<std::string, std::string> pixels;
        std::istringstream lines(output.text);
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t colon = line.find(':');
            const std::size_t hash = line.find('#');
            // Skips the heading, which starts with '#', and lines that lack a position or a
            // colour.
            if (line.starts_with('#') || colon == std::string::npos || hash == std::string::npos) {
                continue;
            }
            // A line such as "0,0: (255,0,255)  #FF00FF  magenta" gives the key "0,0" and the
            // value "#FF00FF". Seven characters are the '#' and six digits; anything after them is
            // dropped.
            pixels[line.substr(0, colon)] = line.substr(hash, 7);
        }
        return pixels;
    }

    // Static because the suite setup runs before a fixture object exists.
    static std::string path_;
};

std::string CommandBitmapRead::path_;

// identify's lines, leading spaces taken off; the colour map's entries apart, in index order.
struct IdentifyReport {
    std::vector<std::string> lines;
    std::vector<std::string> colormap;
};

// Splits the report by indentation. After the line "Colormap:", lines indented by exactly 4 spaces
// are palette entries; the first line with another indent, a blank one included, ends that section
// and goes to the ordinary lines.
IdentifyReport ReadIdentifyReport(const std::string& text) {
    IdentifyReport report;
    std::istringstream in(text);
    std::string line;
    bool inColormap = false;
    while (std::getline(in, line)) {
        const std::size_t indent = line.find_first_not_of(' ');
        const std::string trimmed = indent == std::string::npos ? "" : line.substr(indent);
        if (inColormap && indent == 4) {
            // "7: (128,128,128) #808080 grey": the colour without index or name.
            std::istringstream entry(trimmed);
            // Extraction splits at white space, so the sample entry gives "7:", "(128,128,128)"
            // and "#808080", and the last two are kept.
            std::string index, rgb, hex;
            entry >> index >> rgb >> hex;
            report.colormap.push_back(rgb + " " + hex);
            continue;
        }
        inColormap = trimmed == "Colormap:";
        report.lines.push_back(trimmed);
    }
    return report;
}

TEST_F(CommandBitmapRead, IdentifySeesA16By16FourBitBitmapWithTheStandardPalette) {
    const CommandOutput output = RunCommand("identify -verbose '" + path_ + "'");
    ASSERT_EQ(output.status, 0) << output.text;
    const IdentifyReport report = ReadIdentifyReport(output.text);
    for (const char* line :
         {"Format: BMP3 (Microsoft Windows bitmap image (V3))", "Geometry: 16x16+0+0",
          "Type: Palette", "Depth: 4/8-bit", "Colormap entries: 16", "Compression: None"}) {
        // Compares whole trimmed lines, so a line that only contains the expected text does not
        // count.
        EXPECT_NE(std::find(report.lines.begin(), report.lines.end(), line), report.lines.end())
            << "identify does not say \"" << line << "\":\n"
            << output.text;
    }
    // The standard order: black, dark red ... white.
    const std::vector<std::string> standard{
        "(0,0,0) #000000",      "(128,0,0) #800000",     "(0,128,0) #008000",
        "(128,128,0) #808000",  "(0,0,128) #000080",     "(128,0,128) #800080",
        "(0,128,128) #008080",  "(128,128,128) #808080", "(192,192,192) #C0C0C0",
        "(255,0,0) #FF0000",    "(0,255,0) #00FF00",     "(255,255,0) #FFFF00",
        "(0,0,255) #0000FF",    "(255,0,255) #FF00FF",   "(0,255,255) #00FFFF",
        "(255,255,255) #FFFFFF"};
    // Compares the order as well: pixels store palette indexes, so two swapped entries would
    // change the picture's colours.
    EXPECT_EQ(report.colormap, standard);
}

struct PixelCase {
    const char* name;
    const char* at;
    const char* colour;
};

// Adds the position to the name, so a failure tells which pixel was read.
void PrintTo(const PixelCase& c, std::ostream* out) {
    *out << c.name << " at " << c.at;
}

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the one from CommandBitmapRead.
class CommandBitmapPixel : public CommandBitmapRead,
                           public ::testing::WithParamInterface<PixelCase> {};

TEST_P(CommandBitmapPixel, ReadsBackAsDrawn) {
    // A local static is filled once, by the first case that runs, so convert is started once per
    // process and not for each pixel. The suite setup has written the file by then.
    static const std::map<std::string, std::string> pixels = Pixels();
    // One entry for each of the 16 x 16 pixels. Checked first, since at() below throws for a
    // missing position.
    ASSERT_EQ(pixels.size(), 256u);
    EXPECT_EQ(pixels.at(GetParam().at), GetParam().colour);
}

// x,y from the top left; the bottom-left outline shows that the rows are not upside down.
INSTANTIATE_TEST_SUITE_P(Picture, CommandBitmapPixel,
                         ::testing::Values(PixelCase{"MagentaTopLeftCorner", "0,0", "#FF00FF"},
                                           PixelCase{"MagentaBottomRightCorner", "15,15",
                                                     "#FF00FF"},
                                           PixelCase{"PageOutlineBottomLeft", "0,15", "#000000"},
                                           PixelCase{"PageOutlineLeftEdge", "0,10", "#000000"},
                                           PixelCase{"WhitePage", "2,12", "#FFFFFF"},
                                           PixelCase{"ArrowTip", "5,2", "#000000"},
                                           PixelCase{"TableFrame", "15,0", "#000000"},
                                           PixelCase{"GreyTitleRow", "10,1", "#808080"},
                                           PixelCase{"WhiteCell", "9,3", "#FFFFFF"},
                                           PixelCase{"SilverCell", "13,3", "#C0C0C0"},
                                           PixelCase{"GreyCell", "13,5", "#808080"}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tarnwick
