#pragma once
// The form's design measures, in twips (1440 to the inch), as pixels of a screen of a given
// logical DPI: 15 twips to the pixel at 96 DPI.

#include "dialog/Controls.h"

#include <QRect>
#include <QSize>
#include <cstdint>

namespace tarnwick::qt {

inline constexpr int kTwipsPerInch = 1440;

// Rounded to the nearest pixel.
int TwipsToPixels(int32_t twips, int dpi);

// Each of left, top, width and height rounded on its own, as the form's designer places them.
QRect PixelRect(const TwipsRect& rect, int dpiX, int dpiY);
QSize PixelSize(int32_t widthTwips, int32_t heightTwips, int dpiX, int dpiY);

} // namespace tarnwick::qt
