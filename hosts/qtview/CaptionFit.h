#pragma once
// How large a control must be to show its whole caption in the font and style it is drawn
// with: the form's twips are a least size, and fonts wider than the form's designer had (or a
// host's style sheet) must not cut a caption off.

#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QWidget>
#include <utility>
#include <vector>

namespace tarnwick::qt {

// The least size that shows the widget's caption unclipped: for labels, option buttons, check
// boxes and command buttons; an empty size for widgets without a caption. The widget must be
// polished (its style sheet's font applied).
QSize CaptionNeed(QWidget& widget);

// The one horizontal and one vertical factor, at least 1, by which the whole layout grows so
// that every widget, placed at the given rectangle, gets the size its caption needs.
QSizeF CaptionScale(const std::vector<std::pair<QWidget*, QRect>>& placed);

// The rectangle grown by the factors; edges are scaled, then rounded, so that rectangles that
// touch or do not overlap keep doing so.
QRect ScaledRect(const QRect& rect, const QSizeF& scale);

} // namespace tarnwick::qt
