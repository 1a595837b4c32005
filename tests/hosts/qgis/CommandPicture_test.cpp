// The command's picture on the action: the command's own bitmap with its magenta background
// made transparent and every other pixel kept.

#include "command/ClassFactory.h"
#include "command/ClsTarnwickProp2Xl.h"
#include "command/Identity.h"
#include "hosts/qgis/CommandPicture.h"

#include <QImage>
#include <gtest/gtest.h>

namespace tarnwick::qgis {
namespace {

TEST(CommandPicture, MagentaIsTransparentAndTheRestAsTheBitmapHasIt) {
    auto command = CreateObject(identity::kProgId);
    const auto bytes = PictureBytes(command->Bitmap());
    QImage bitmap;
    // The bitmap is decoded here by QImage alone, which gives a source to compare with that has
    // not passed through CommandPixmap.
    ASSERT_TRUE(bitmap.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP"));
    // ARGB32 keeps the colour channels apart from the alpha, so pixels can be compared as plain
    // numbers.
    const QImage shown = CommandPixmap(*command).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(16, 16));
    int transparent = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb source = bitmap.pixel(x, y);
            const QRgb pixel = shown.pixel(x, y);
            if (qRed(source) == 255 && qGreen(source) == 0 && qBlue(source) == 255) {
                EXPECT_EQ(qAlpha(pixel), 0) << x << "," << y;
                ++transparent;
            } else {
                // The OR sets the alpha byte to opaque and leaves the colour: 0x00112233 and
                // 0xFF112233 both give 0xFF112233.
                EXPECT_EQ(pixel, source | 0xFF000000u) << x << "," << y;
            }
        }
    }
    // The picture has 16 × 16 = 256 pixels. The two bounds require at least one pixel of each
    // sort, so neither branch of the loop can go untested.
    EXPECT_GT(transparent, 0);
    EXPECT_LT(transparent, 256);
}

} // namespace
} // namespace tarnwick::qgis
