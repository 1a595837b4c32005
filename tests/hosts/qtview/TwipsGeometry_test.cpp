#include "hosts/qtview/TwipsGeometry.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(TwipsGeometry, FifteenTwipsAPixelAt96DpiAndScaledWithTheDpi) {
    struct Case {
        int32_t twips;
        int dpi;
        int pixels;
    };
    const Case cases[] = {{4980, 96, 332}, {7185, 96, 479},  {15, 96, 1},    {7, 96, 0},
                          {8, 96, 1},      {4980, 120, 415}, {255, 144, 26}, {0, 144, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(qt::TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
    }
}

TEST(TwipsGeometry, RectScalesEachSideWithItsOwnDpi) {
    EXPECT_EQ(qt::PixelRect({1560, 240, 3135, 2760}, 96, 96), QRect(104, 16, 209, 184));
    EXPECT_EQ(qt::PixelRect({1440, 1440, 720, 720}, 192, 96), QRect(192, 96, 96, 48));
}

} // namespace
} // namespace tarnwick
