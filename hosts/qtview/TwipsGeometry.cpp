/*
 * Converts each measure through one rounding function, horizontal ones by dpiX and vertical ones
 * by dpiY.
 */
#include "hosts/qtview/TwipsGeometry.h"

#include <cmath>

namespace tarnwick::qt {

int TwipsToPixels(int32_t twips, int dpi) {
    // Multiplying in double avoids int overflow; halves round away from zero, so 5 twips at 144
    // DPI give 1.
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / kTwipsPerInch));
}

QRect PixelRect(const TwipsRect& rect, int dpiX, int dpiY) {
    return QRect(TwipsToPixels(rect.left, dpiX), TwipsToPixels(rect.top, dpiY),
                 TwipsToPixels(rect.width, dpiX), TwipsToPixels(rect.height, dpiY));
}

QSize PixelSize(int32_t widthTwips, int32_t heightTwips, int dpiX, int dpiY) {
    return QSize(TwipsToPixels(widthTwips, dpiX), TwipsToPixels(heightTwips, dpiY));
}

} // namespace tarnwick::qt
