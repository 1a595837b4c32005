// Every caption of the export dialog fits its control in the font actually used. ctest runs
// these under the machine's fonts and again under two font set-ups of their own (one family
// each, through FONTCONFIG_FILE), so that a wider font than the form was designed for shows.

#include "hosts/qtview/CaptionFit.h"
#include "platform/memory/MemoryFeatureClass.h"
#include "tests/hosts/qtview/DialogWindowFixture.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <cstdlib>

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
namespace gt = geometry_type;
namespace ft = field_type;

class DialogCaptions : public DialogWindowFixture {
protected:
    void SetUp() override {
        Open({memory::MakeFeatureLayer("Roads", gt::kPolyline, {{"OBJECTID", ft::kOID}})});
        ASSERT_NE(View(), nullptr);
        const char* family = std::getenv("TARNWICK_EXPECT_FONT_FAMILY");
        if (family != nullptr) {
            ASSERT_EQ(QFontInfo(View()->font()).family().toStdString(), family)
                << "the font set-up of this run is not in effect";
        }
    }
    std::vector<std::pair<const Control*, QWidget*>> Captioned() {
        std::vector<std::pair<const Control*, QWidget*>> captioned;
        for (const Control* control : dialog->AllControls()) {
            if (!control->caption.empty()) {
                captioned.emplace_back(control, View()->WidgetOf(*control));
            }
        }
        return captioned;
    }
    // Where the caption says its font family and the size the layout grew by.
    std::string Setting() {
        return QFontInfo(View()->font()).family().toStdString() + ", scale " +
               std::to_string(View()->Scale().width()) + " x " +
               std::to_string(View()->Scale().height());
    }
};

// Qt's own statement of the width that shows a label's, an option button's or a check box's
// content; a command button's hint adds a least width of the style's, so its caption is measured
// against the room its style gives the label.
TEST_F(DialogCaptions, EveryCaptionFitsItsControl) {
    const auto captioned = Captioned();
    ASSERT_EQ(captioned.size(), 16u);
    for (const auto& [control, widget] : captioned) {
        SCOPED_TRACE(control->name + " \"" + control->caption + "\", " + Setting());
        if (auto* push = qobject_cast<QPushButton*>(widget)) {
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            option.features |= QStyleOptionButton::AutoDefaultButton;
            const QRect room =
                push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            const QSize text = push->fontMetrics().size(Qt::TextShowMnemonic, push->text());
            EXPECT_LE(text.width(), room.width());
            EXPECT_LE(text.height(), room.height());
        } else {
            // In height, the form's rows are lower than some styles' hints for a check box, and
            // still show the caption: the text is what must fit.
            EXPECT_GE(widget->width(), widget->sizeHint().width());
            EXPECT_GE(widget->height(), widget->fontMetrics().height());
        }
    }
}

// The twips are the least size, and the form grows as a whole: nothing overlaps that did not
// in the twips, and every control stays inside its frame and the frames inside the window.
TEST_F(DialogCaptions, TheTwipsLayoutIsTheLeastSizeAndKeepsItsShape) {
    SCOPED_TRACE(Setting());
    EXPECT_GE(View()->width(), 332);
    EXPECT_GE(View()->height(), 479);
    const auto controls = dialog->AllControls();
    for (const Control* control : controls) {
        SCOPED_TRACE(control->name);
        QWidget* widget = View()->WidgetOf(*control);
        const TwipsRect& r = control->rect;
        EXPECT_GE(widget->width(), r.width / 15);
        EXPECT_GE(widget->height(), r.height / 15);
        const QRect inParent = widget->parentWidget()->rect();
        EXPECT_TRUE(inParent.contains(widget->geometry()))
            << "outside its " << widget->parentWidget()->objectName().toStdString();
        for (const Control* other : controls) {
            const TwipsRect& o = other->rect;
            const bool apartInTwips = r.left + r.width <= o.left || o.left + o.width <= r.left ||
                                      r.top + r.height <= o.top || o.top + o.height <= r.top;
            if (other == control || other->frame != control->frame || !apartInTwips) {
                continue;
            }
            EXPECT_FALSE(widget->geometry().intersects(View()->WidgetOf(*other)->geometry()))
                << "overlaps " << other->name;
        }
    }
}

TEST(CaptionScale, GrowsByTheWidestNeedAndKeepsTouchingEdges) {
    using namespace tarnwick::qt;
    QLabel wide(QStringLiteral("A caption far wider than its control"));
    wide.setGeometry(0, 0, 20, 40);
    QLabel fits(QStringLiteral("ok"));
    fits.setGeometry(20, 0, 200, 40);
    const QSizeF scale = CaptionScale({{&wide, wide.geometry()}, {&fits, fits.geometry()}});
    EXPECT_GT(scale.width(), 1.0);
    EXPECT_EQ(scale.height(), 1.0);
    const QRect left = ScaledRect(wide.geometry(), scale);
    const QRect right = ScaledRect(fits.geometry(), scale);
    EXPECT_GE(left.width(), CaptionNeed(wide).width());
    EXPECT_EQ(left.right() + 1, right.left()) << "touching edges still touch";

    QLabel none;
    EXPECT_TRUE(CaptionNeed(none).isEmpty());
    EXPECT_EQ(CaptionScale({{&fits, fits.geometry()}}), QSizeF(1.0, 1.0)) << "room to spare";
}

} // namespace
} // namespace tarnwick
