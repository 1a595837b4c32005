#include "hosts/qtview/CaptionFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>

namespace tarnwick::qt {

namespace {

// What a button's style would give the caption inside a widget of this size.
QRect ButtonContents(QAbstractButton& button, QStyle::SubElement element) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    if (auto* push = qobject_cast<QPushButton*>(&button)) {
        if (push->autoDefault()) {
            option.features |= QStyleOptionButton::AutoDefaultButton;
        }
        if (push->isDefault()) {
            option.features |= QStyleOptionButton::DefaultButton;
        }
    }
    return button.style()->subElementRect(element, &option, &button);
}

QSize TextSize(const QWidget& widget, const QString& text, int flags) {
    return widget.fontMetrics().size(flags, text);
}

} // namespace

QSize CaptionNeed(QWidget& widget) {
    const QSize size = widget.size();
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        if (label->text().isEmpty()) {
            return {};
        }
        const QSize text = TextSize(*label, label->text(), 0);
        const QRect contents = label->contentsRect();
        return {label->sizeHint().width(),
                text.height() + size.height() - contents.height() + 2 * label->margin()};
    }
    auto* button = qobject_cast<QAbstractButton*>(&widget);
    if (button == nullptr || button->text().isEmpty()) {
        return {};
    }
    const QSize text = TextSize(*button, button->text(), Qt::TextShowMnemonic);
    if (qobject_cast<QPushButton*>(button) == nullptr) {
        // The style's hint for an option button or a check box is its indicator, the spacing,
        // the caption and the focus frame around it. Its height is the indicator's, which the
        // form's rows need not reach: the caption's is what must fit.
        return {button->sizeHint().width(), text.height()};
    }
    // A command button's hint holds a least width of the style's that a short caption does not
    // need: the room the style gives the caption, and the style's margin, decide.
    const QRect contents = ButtonContents(*button, QStyle::SE_PushButtonContents);
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    return {text.width() + margin + size.width() - contents.width(),
            text.height() + size.height() - contents.height()};
}

QSizeF CaptionScale(const std::vector<std::pair<QWidget*, QRect>>& placed) {
    double x = 1.0;
    double y = 1.0;
    for (const auto& [widget, rect] : placed) {
        const QSize need = CaptionNeed(*widget);
        // One pixel more than needed absorbs the rounding of the scaled edges.
        if (need.width() > 0 && rect.width() > 0 && need.width() > rect.width()) {
            x = std::max(x, (need.width() + 1.0) / rect.width());
        }
        if (need.height() > 0 && rect.height() > 0 && need.height() > rect.height()) {
            y = std::max(y, (need.height() + 1.0) / rect.height());
        }
    }
    return {x, y};
}

QRect ScaledRect(const QRect& rect, const QSizeF& scale) {
    auto edge = [](int at, double factor) { return static_cast<int>(std::lround(at * factor)); };
    const int left = edge(rect.x(), scale.width());
    const int top = edge(rect.y(), scale.height());
    const int right = edge(rect.x() + rect.width(), scale.width());
    const int bottom = edge(rect.y() + rect.height(), scale.height());
    return {left, top, right - left, bottom - top};
}

} // namespace tarnwick::qt
