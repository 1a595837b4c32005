// The compound document container, as xlrd's own compound document reader finds its stream.

#include "ExternalReaders.h"
#include "TempFolder.h"
#include "platform/sheet/CompoundFileWriter.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tarnwick::sheet {
namespace {

struct SizeCase {
    const char* name;
    std::size_t size;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class CompoundFileWriter : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CompoundFileWriter, HoldsTheStreamAsAReaderFindsIt) {
    testing::TempFolder folder;
    std::vector<uint8_t> stream(GetParam().size);
    for (std::size_t i = 0; i < stream.size(); ++i) {
        stream[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    }
    const std::string path = folder.File("doc.xls");
    {
        std::ofstream out(path, std::ios::binary);
        WriteCompoundFile("Workbook", stream, [&](std::span<const uint8_t> bytes) {
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        });
    }
    const std::string extracted = folder.File("stream.bin");
    const auto run = testing::ExtractCompoundStream(path, "Workbook", extracted);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, ""); // the reader found nothing to warn about
    const std::string read = testing::ReadFile(extracted);
    // Short streams are padded to 4,096 bytes to stay out of the mini stream.
    ASSERT_EQ(read.size(), std::max<std::size_t>(stream.size(), 4096));
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), read.begin(),
                           [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
    EXPECT_TRUE(std::all_of(read.begin() + static_cast<std::ptrdiff_t>(stream.size()), read.end(),
                            [](char c) { return c == 0; }));
}

// 109 FAT sectors, the most the header lists, map 109 * 128 sectors of 512 bytes.
constexpr std::size_t kHeaderFatReach = 109u * 128 * 512;

INSTANTIATE_TEST_SUITE_P(
    Sizes, CompoundFileWriter,
    ::testing::Values(SizeCase{"Empty", 0}, SizeCase{"Short", 100},
                      SizeCase{"ExactlyTheMiniStreamCutoff", 4096}, SizeCase{"OddSize", 4097},
                      SizeCase{"JustWithinTheHeadersFat", kHeaderFatReach - 200 * 512},
                      SizeCase{"NeedsOneDifatSector", kHeaderFatReach + 1},
                      SizeCase{"NeedsTwoDifatSectors", kHeaderFatReach + 128u * 128 * 512}));

} // namespace
} // namespace tarnwick::sheet
