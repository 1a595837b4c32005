/*
 * Checks that the application object returns the window handle it was constructed with, and a
 * document that, seen through its map document interface, has the same focus map as the one passed
 * in.
 */
#include "GdalTestData.h"
#include "platform/gdal/GdalApplication.h"

#include <gtest/gtest.h>

namespace tarnwick::gdal {
namespace {

TEST(GdalApplication, GivesItsDocumentAndTheWindowHandleItWasMadeWith) {
    testing::ScratchFolder folder;
    const std::string path = testing::FromGeoJson(
        folder, "one.geojson", "GeoJSON",
        testing::Collection({R"({"type":"Feature","properties":{},"geometry":null})"}));
    auto document = OpenDatasets({path}, "");
    GdalApplication application(document, 0x1234);
    EXPECT_EQ(application.hWnd(), 0x1234);
    auto mxDocument = QueryInterface<IMxDocument>(application.Document());
    ASSERT_TRUE(mxDocument);
    EXPECT_EQ(mxDocument->FocusMap(), document->FocusMap());
}

} // namespace
} // namespace tarnwick::gdal
