/*
 * Checks which files on disk lie behind a dataset name as GDAL takes it, with its virtual file
 * system and driver prefixes. RealFileBehind is run over a table of names and must give one real
 * path or an empty string. InputFilesBehind gives that file together with those that may lie
 * beside it. The files made here hold only a placeholder word, so the answers have to come from
 * the names and from what exists on disk.
 */
#include "platform/gdal/GdalInputFiles.h"
#include "tests/platform/posix/TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// "$" in a case stands for the folder of the test's files.
std::string InFolder(std::string text, const std::string& folder) {
    for (auto at = text.find('$'); at != std::string::npos; at = text.find('$', at)) {
        text.replace(at, 1, folder);
        // Goes on after the inserted folder, so a "$" in the folder's own path is not replaced
        // again, which would never end.
        at += folder.size();
    }
    return text;
}

struct Behind {
    const char* name;
    const char* given;
    const char* real; // "" when the data lies in memory, on a server or nowhere
};

void PrintTo(const Behind& c, std::ostream* os) {
    *os << c.given;
}

class RealFile : public ::testing::TestWithParam<Behind> {
protected:
    // The files are made once for the whole suite, since the cases only read them. The pointer is
    // static because this runs before any test object exists.
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        for (const char* name : {"a.zip", "b.tar", "c.csv", "d.gpkg", "e.zip.gz", "odd:name.csv"}) {
            WriteFile(*folder_ / name, "data");
        }
        std::filesystem::create_directory(*folder_ / "survey");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static TempFolder* folder_;
};

TempFolder* RealFile::folder_ = nullptr;

TEST_P(RealFile, IsFoundBehindTheName) {
    const std::string& folder = folder_->Path();
    EXPECT_EQ(gdal::RealFileBehind(InFolder(GetParam().given, folder)),
              InFolder(GetParam().real, folder));
}

// In a chain the innermost file counts, and whatever follows it is cut off:
// "/vsizip//vsigzip/$/e.zip.gz/x.shp" gives "$/e.zip.gz". A colon ends a prefix or starts a table
// name only where the text is not itself a file, so "odd:name.csv" stays whole. A path that does
// not exist gives "".
INSTANTIATE_TEST_SUITE_P(
    Names, RealFile,
    ::testing::Values(
        Behind{"AFile", "$/c.csv", "$/c.csv"}, Behind{"AFolder", "$/survey", "$/survey"},
        Behind{"AMember", "/vsizip/$/a.zip/inner/x.shp", "$/a.zip"},
        Behind{"TheArchiveItself", "/vsizip/$/a.zip", "$/a.zip"},
        Behind{"InBraces", "/vsizip/{$/a.zip}/x.shp", "$/a.zip"},
        Behind{"ATarMember", "/vsitar/$/b.tar/x.geojson", "$/b.tar"},
        Behind{"AGzip", "/vsigzip/$/e.zip.gz", "$/e.zip.gz"},
        Behind{"AChain", "/vsizip//vsigzip/$/e.zip.gz/x.shp", "$/e.zip.gz"},
        Behind{"AChainInNestedBraces", "/vsizip/{/vsigzip/{$/e.zip.gz}}/x.shp", "$/e.zip.gz"},
        Behind{"ASubfile", "/vsisubfile/100_2000,$/a.zip", "$/a.zip"},
        Behind{"AnEncryptedFile", "/vsicrypt/key=secret,file=$/a.zip", "$/a.zip"},
        Behind{"AnEncryptedFileAlone", "/vsicrypt/file=$/a.zip", "$/a.zip"},
        Behind{"ADriverPrefix", "CSV:$/c.csv", "$/c.csv"},
        Behind{"APrefixAndATable", "GPKG:$/d.gpkg:wells", "$/d.gpkg"},
        Behind{"APrefixOverAnArchive", "CSV:/vsizip/$/a.zip/c.csv", "$/a.zip"},
        Behind{"AColonInTheFilesOwnName", "$/odd:name.csv", "$/odd:name.csv"},
        Behind{"InMemory", "/vsimem/x.shp", ""},
        Behind{"OnAServer", "/vsicurl/https://example.org/x.zip", ""},
        Behind{"AnArchiveOnAServer", "/vsizip//vsicurl/https://example.org/x.zip/x.shp", ""},
        Behind{"ADatabase", "PG:dbname=survey", ""}, Behind{"Nowhere", "$/missing.shp", ""}),
    [](const auto& param) { return std::string(param.param.name); });

bool Holds(const std::vector<std::string>& files, const std::string& file) {
    return std::find(files.begin(), files.end(), file) != files.end();
}

// What GDAL and SQLite read or write beside a dataset, in the case the dataset's files have or
// the other; never a name inside a virtual file system.
TEST(InputFilesBehind, HoldTheSidecarsOfTheRealFile) {
    TempFolder folder;
    for (const char* name : {"wells.shp", "wells.gpkg", "wells.csv", "wells.zip"}) {
        WriteFile(folder / name, "data");
    }
    // Only wells.shp exists, none of its sidecars: the list names files that may be there, in both
    // cases of the extension, and does not wait for them to appear.
    const auto shapefile = gdal::InputFilesBehind(folder / "wells.shp");
    for (const char* sidecar : {"wells.dbf", "wells.DBF", "wells.shx", "wells.SHX", "wells.prj",
                                "wells.cpg", "wells.qix", "wells.shp.aux.xml"}) {
        EXPECT_TRUE(Holds(shapefile, folder / sidecar)) << sidecar;
    }
    // The prefix and the table name have to come off first, or the SQLite names would be built on
    // ":wells".
    const auto database = gdal::InputFilesBehind("GPKG:" + (folder / "wells.gpkg") + ":wells");
    for (const char* file :
         {"wells.gpkg", "wells.gpkg-wal", "wells.gpkg-shm", "wells.gpkg-journal"}) {
        EXPECT_TRUE(Holds(database, folder / file)) << file;
    }
    EXPECT_TRUE(
        Holds(gdal::InputFilesBehind("CSV:" + (folder / "wells.csv")), folder / "wells.csvt"));
    // The archive is the real file. The member's own sidecars lie inside it and must not be listed
    // as paths on disk.
    const auto archive = gdal::InputFilesBehind("/vsizip/" + (folder / "wells.zip") + "/wells.shp");
    EXPECT_TRUE(Holds(archive, folder / "wells.zip"));
    EXPECT_TRUE(std::none_of(archive.begin(), archive.end(),
                             [](const std::string& file) { return file.starts_with("/vsi"); }));
}

} // namespace
} // namespace tarnwick
