/*
 * Decodes the command's picture as BMP and makes its magenta pixels fully transparent; missing or
 * undecodable bytes give a null pixmap.
 */
#include "hosts/qgis/CommandPicture.h"

#include "command/ClsTarnwickProp2Xl.h"

#include <QImage>

namespace tarnwick::qgis {

QPixmap CommandPixmap(ICommand& command) {
    const auto bytes = PictureBytes(command.Bitmap());
    if (bytes.empty()) {
        return {};
    }
    QImage image;
    if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP")) {
        return {};
    }
    // With 32 bits a pixel, a scan line can be read as QRgb values and has an alpha channel to
    // clear.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb magenta = qRgb(255, 0, 255);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is masked out of the comparison: 0xFFFF00FF matches, 0xFFFE00FF does not.
            if ((line[x] & 0x00FFFFFFu) == (magenta & 0x00FFFFFFu)) {
                line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace tarnwick::qgis
