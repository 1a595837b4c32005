/*
 * Checks which folder DataFolder derives from the first dataset of a list: the parent of a file, a
 * folder dataset itself, or the folder that holds the archive behind a /vsizip/ path. A remote
 * file, a database connection and an empty list give an empty string.
 */
#include "hosts/desktop/SaveFolder.h"
#include "tests/support/ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tarnwick::desktop {
namespace {

TEST(DataFolder, IsTheFolderOfTheFirstDatasetOnTheLocalDisk) {
    testing::ScratchFolder folder;
    std::filesystem::create_directories(folder.Path("shapes"));
    std::ofstream(folder.Path("parcels.gpkg")) << "x";
    std::ofstream(folder.Path("archive.zip")) << "x";
    const std::string root = std::filesystem::path(folder.Path("")).lexically_normal().string();
    // The expected folder has no slash at its end, so one left by Path("") is cut off: "/tmp/a/"
    // becomes "/tmp/a".
    const std::string here = root.back() == '/' ? root.substr(0, root.size() - 1) : root;

    EXPECT_EQ(DataFolder({folder.Path("parcels.gpkg"), "/elsewhere/b.shp"}), here);
    EXPECT_EQ(DataFolder({folder.Path("shapes")}), here + "/shapes") << "a folder dataset";
    EXPECT_EQ(DataFolder({"/vsizip/" + folder.Path("archive.zip") + "/inner/roads.shp"}), here);
    EXPECT_EQ(DataFolder({"/vsicurl/https://example.org/a.fgb"}), "");
    EXPECT_EQ(DataFolder({"PG:dbname=gis"}), "") << "not a file";
    EXPECT_EQ(DataFolder({}), "");
}

} // namespace
} // namespace tarnwick::desktop
