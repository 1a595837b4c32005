#include "platform/gdal/GdalErrorCollector.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gtest/gtest.h>

namespace tarnwick::gdal {
namespace {

// Debug messages are made on this thread only while a catching collector is there, and only
// those that speak of a damaged shape count; the thread's own debug setting comes back after.
TEST(GdalErrorCollector, CatchesDebugMessagesOfDamagedShapesOnlyWhileAsked) {
    CPLSetThreadLocalConfigOption("CPL_DEBUG", "GDAL");
    {
        GdalErrorCollector ignoring;
        CPLDebug("OGR", "Unsupported shape type in SHPReadOGRObject()");
        EXPECT_FALSE(ignoring.ReadADamagedShape());
    }
    {
        GdalErrorCollector catching(GdalErrorCollector::Debug::Caught);
        CPLDebug("GeoJSON", "First pass: 100.00 %%");
        EXPECT_FALSE(catching.ReadADamagedShape());
        CPLDebug("GeoJSON", "LinearRing: raw point parsing failure.");
        CPLError(CE_Warning, CPLE_AppDefined, "a warning");
        EXPECT_TRUE(catching.ReadADamagedShape());
        EXPECT_FALSE(catching.Failed());
        EXPECT_EQ(catching.Message(), "GeoJSON: LinearRing: raw point parsing failure.");
        CPLError(CE_Failure, CPLE_AppDefined, "a failure");
        EXPECT_EQ(catching.Message(), "a failure");
    }
    EXPECT_STREQ(CPLGetThreadLocalConfigOption("CPL_DEBUG", nullptr), "GDAL");
    CPLSetThreadLocalConfigOption("CPL_DEBUG", nullptr);
}

} // namespace
} // namespace tarnwick::gdal
