// Archives as Python's zipfile and Info-ZIP's unzip read them, and as the save's own read-back
// check reads them, the zip64 records and fields included.

#include "ExternalReaders.h"
#include "TempFolder.h"
#include "platform/Error.h"
#include "platform/sheet/XlsxCompleteness.h"
#include "platform/sheet/ZipWriter.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tarnwick::sheet {
namespace {

// Two entries, the second deflated in two pieces joined as the sheet's part is; without its end
// tag when it is not `whole`.
// Returns where the second piece begins in the part's data.
uint64_t WriteArchive(const std::string& path, uint64_t zip64From, bool whole = true) {
    std::ofstream out(path, std::ios::binary);
    ZipWriter zip(
        [&](std::span<const uint8_t> bytes) {
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        },
        zip64From);
    zip.AddEntry("a.xml", "<a>small</a>");
    const DeflatedPiece first = DeflatePiece("<b>" + std::string(100000, 'x'));
    const DeflatedPiece second = DeflatePiece(std::string(50000, 'y') + (whole ? "</b>" : ""));
    DeflatedTotal total;
    total.Add(first);
    total.Add(second);
    total.compressedSize += sizeof kDeflateEnd;
    zip.BeginEntry("dir/b.xml", total);
    zip.Write(first.data);
    zip.Write(second.data);
    zip.Write(kDeflateEnd);
    zip.Finish();
    return first.data.size();
}

// The parameter is the zip64From limit handed to WriteArchive.
class ZipWriterFields : public ::testing::TestWithParam<uint64_t> {};

TEST_P(ZipWriterFields, AreReadByZipfileAndUnzip) {
    testing::TempFolder folder;
    const std::string path = folder.File("archive.zip");
    WriteArchive(path, GetParam());
    // testzip reads every entry and checks its CRC; a failed assert ends Python with a non-zero
    // status. Each printed line then sets the length really read beside the size the directory
    // states.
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

// Turns the check's outcome into text: the error's description, or "" when nothing is thrown. The
// check gets a display name apart from the real path, and messages are expected to show that name.
std::string CheckError(const std::string& path) {
    try {
        CheckXlsxComplete(path, "book.xlsx");
    } catch (const Error& e) {
        return e.Description();
    }
    return "";
}

// The check reads the stretches between the writer's fresh starts on threads of their own: a
// byte changed in one, or a start the writer did not make, fails it as reading it whole does.
TEST(ZipWriter, ThePartsStretchesAreCheckedEachInFull) {
    testing::TempFolder folder;
    const std::string path = folder.File("archive.zip");
    const uint64_t second = WriteArchive(path, 0xFFFFFFFFu);
    const auto check = [&](uint64_t start) {
        try {
            CheckXlsxComplete(path, "book.xlsx", {{"dir/b.xml", {start}}});
        } catch (const Error& e) {
            return e.Description();
        }
        return std::string();
    };
    EXPECT_EQ(check(second), "");
    EXPECT_NE(check(second / 2), "") << "a start in the middle of a piece";
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    // A byte of the second piece's data, well inside it.
    const auto at = bytes.find("dir/b.xml") + 9 + second + 40;
    file.seekp(static_cast<std::streamoff>(at));
    file.put(static_cast<char>(bytes[at] ^ 0x5A));
    file.close();
    EXPECT_NE(check(second), "");
}

TEST_P(ZipWriterFields, AreReadByTheSavesOwnCheck) {
    testing::TempFolder folder;
    const std::string path = folder.File("archive.zip");
    WriteArchive(path, GetParam());
    EXPECT_EQ(CheckError(path), "");
}

// An entry of 5 GiB (a hole in a sparse file, never read: it is no XML part) puts the part after
// it, and the directory, past the 32-bit offsets, so the zip64 records are the real ones.
TEST(ZipWriter, APartPastFourGibibytesIsReadBack) {
    testing::TempFolder folder;
    const std::string path = folder.File("big.zip");
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    // Switches the sink between writing bytes and only moving the file position forward. The
    // lambda holds it by reference, so changes made between calls on the writer take effect at
    // once.
    bool hole = false;
    ZipWriter zip([&](std::span<const uint8_t> bytes) {
        if (hole) {
            // A failed ASSERT leaves only the lambda, not the test; the sink has to return void
            // for it to compile.
            ASSERT_GE(lseek(descriptor, static_cast<off_t>(bytes.size()), SEEK_CUR), 0);
        } else {
            ASSERT_EQ(write(descriptor, bytes.data(), bytes.size()),
                      static_cast<ssize_t>(bytes.size()));
        }
    });
    // 5,368,709,120 bytes, past the 4,294,967,296 that a 32-bit offset can reach.
    constexpr uint64_t kHole = uint64_t{5} << 30;
    DeflatedTotal padding;
    padding.size = padding.compressedSize = kHole;
    zip.BeginEntry("padding.bin", padding);
    // Set only after BeginEntry, so that what it sends is really written, and cleared before
    // AddEntry, or the next part would be skipped too.
    hole = true;
    // The block is 1 MiB, which divides the hole evenly: 5,120 writes match the size declared for
    // the entry.
    const std::vector<uint8_t> skipped(std::size_t{1} << 20);
    for (uint64_t done = 0; done < kHole; done += skipped.size()) {
        zip.Write(skipped);
    }
    hole = false;
    zip.AddEntry("xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>");
    zip.Finish();
    ASSERT_EQ(close(descriptor), 0);
    // file_size gives the logical length, hole included, so this holds however little disk the
    // file takes.
    ASSERT_GT(std::filesystem::file_size(path), kHole);

    EXPECT_EQ(CheckError(path), "");
    // Opens the one part by name and leaves the padding unread, as its bytes are no valid deflate
    // data.
    const auto read = testing::RunCommand("/usr/bin/python3 -c \"import sys, zipfile\n"
                                          "z = zipfile.ZipFile(sys.argv[1])\n"
                                          "i = z.getinfo('xl/worksheets/sheet1.xml')\n"
                                          "print(i.header_offset > 2**32, z.read(i).decode())\" " +
                                          path);
    EXPECT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "True <worksheet><sheetData/></worksheet>\n");
}

// One way to spoil an archive: partWhole goes to WriteArchive, damage then changes the finished
// file, and why is the middle of the message expected.
struct DamageCase {
    const char* name;
    bool partWhole;
    std::function<void(const std::string& path)> damage;
    const char* why;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedArchives : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedArchives, FailTheSavesCheck) {
    testing::TempFolder folder;
    const std::string path = folder.File("archive.zip");
    // With the limit at 1000 the archive uses zip64 fields, so the damage is tried on that form.
    WriteArchive(path, 1000u, GetParam().partWhole);
    GetParam().damage(path);
    EXPECT_EQ(CheckError(path), "Cannot save 'book.xlsx': " + std::string(GetParam().why) +
                                    " (is the temporary folder full, or a file size limit "
                                    "reached?).");
}

// XOR with a non-zero mask changes the byte whatever it was. The expected message names
// 'dir/b.xml', so the middle of the file has to fall in that entry; mind this when changing the
// sizes in WriteArchive.
void FlipByteInTheMiddle(const std::string& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const auto middle = static_cast<std::streamoff>(std::filesystem::file_size(path) / 2);
    file.seekg(middle);
    const char byte = static_cast<char>(file.get() ^ 0x5A);
    // get() moved the position on by one, and a file stream needs a seek between reading and
    // writing.
    file.seekp(middle);
    file.put(byte);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedArchives,
    ::testing::Values(
        DamageCase{"CutShort", true,
                   [](const std::string& path) {
                       // 30 bytes are more than the 22 of a zip end record without a comment, so
                       // the reader loses its way into the directory.
                       std::filesystem::resize_file(path, std::filesystem::file_size(path) - 30);
                   },
                   "the written file is not a readable archive"},
        DamageCase{"Empty", true,
                   [](const std::string& path) { std::filesystem::resize_file(path, 0); },
                   "the written file is not a readable archive"},
        DamageCase{"ByteChangedInAPart", true, FlipByteInTheMiddle,
                   "the part 'dir/b.xml' cannot be read back"},
        DamageCase{"PartWithoutItsEndTag", false, [](const std::string&) {},
                   "the part 'dir/b.xml' came out incomplete"}));

} // namespace
} // namespace tarnwick::sheet
