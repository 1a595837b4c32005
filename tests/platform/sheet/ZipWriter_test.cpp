// Archives as Python's zipfile and minizip read them, the zip64 fields included.

#include "ExternalReaders.h"
#include "TempFolder.h"
#include "platform/Error.h"
#include "platform/sheet/XlsxCompleteness.h"
#include "platform/sheet/ZipWriter.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tarnwick::sheet {
namespace {

// Two entries, the second deflated in two pieces joined as the sheet's part is.
void WriteArchive(const std::string& path, uint64_t zip64From) {
    std::ofstream out(path, std::ios::binary);
    ZipWriter zip(
        [&](std::span<const uint8_t> bytes) {
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        },
        zip64From);
    zip.AddEntry("a.xml", "<a>small</a>");
    const DeflatedPiece first = DeflatePiece("<b>" + std::string(100000, 'x'));
    const DeflatedPiece second = DeflatePiece(std::string(50000, 'y') + "</b>");
    DeflatedTotal total;
    total.Add(first);
    total.Add(second);
    total.compressedSize += sizeof kDeflateEnd;
    zip.BeginEntry("dir/b.xml", total);
    zip.Write(first.data);
    zip.Write(second.data);
    zip.Write(kDeflateEnd);
    zip.Finish();
}

class ZipWriterFields : public ::testing::TestWithParam<uint64_t> {};

TEST_P(ZipWriterFields, AreReadByZipfileAndUnzip) {
    testing::TempFolder folder;
    const std::string path = folder.File("archive.zip");
    WriteArchive(path, GetParam());
    const auto read = testing::RunCommand(
        "/usr/bin/python3 -c \"import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "for i in z.infolist(): print(i.filename, len(z.read(i)), i.file_size)\" " +
        path);
    EXPECT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "a.xml 12 12\ndir/b.xml 150007 150007\n");
    const auto test = testing::RunCommand("unzip -tq " + path);
    EXPECT_EQ(test.status, 0) << test.output;
}

// 1000: the second entry's sizes and offset take the zip64 fields, as past 4 GiB; 0: all do.
INSTANTIATE_TEST_SUITE_P(Limits, ZipWriterFields, ::testing::Values(0xFFFFFFFFu, 1000u, 0u));

// Minizip, which reads every saved workbook back, does not take zip64 fields in the central
// directory; below 4 GiB none are written.
TEST(ZipWriter, AnArchiveBelowTheZip64LimitsIsReadByMinizip) {
    testing::TempFolder folder;
    const std::string path = folder.File("archive.zip");
    WriteArchive(path, 0xFFFFFFFFu);
    try {
        CheckXlsxComplete(path, path);
    } catch (const Error& e) {
        ADD_FAILURE() << e.Description();
    }
}

} // namespace
} // namespace tarnwick::sheet
