/*
 * Checks how a style number and a text become a QMessageBox, and which answer number comes back
 * for a key press. The style and text tests inspect a box that is built but not run. The answer
 * tests go through MsgBox, which waits for the user, so the key press is queued on a timer before
 * the call.
 */
#include "platform/qt/QtMessageBox.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using qt::BuildMessageBox;

// buttons is the style passed in; the fields after it are what the built box must show.
struct BoxCase {
    const char* name;
    int32_t buttons;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons shown;
    QMessageBox::StandardButton defaultButton;
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

class MessageBoxStyle : public ::testing::TestWithParam<BoxCase> {};

TEST_P(MessageBoxStyle, HasTheButtonsIconAndDefaultOfItsStyle) {
    const BoxCase& c = GetParam();
    auto box = BuildMessageBox("Prompt", c.buttons, "Title", nullptr);
    EXPECT_EQ(box->icon(), c.icon);
    EXPECT_EQ(box->standardButtons(), c.shown);
    // Stops here when there is no default button, because the next line looks up which standard
    // button it is.
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
}

// Icon, buttons and default are combined in one number. Adding 256 to kYesNo keeps both buttons
// and moves the default from Yes to No, while 16 alone changes the icon and leaves the single OK
// button.
INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxStyle,
    ::testing::Values(
        BoxCase{"OkOnly", msgbox::kOKOnly, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok},
        BoxCase{"Warning", msgbox::kOKOnly | msgbox::kExclamation, QMessageBox::Warning,
                QMessageBox::Ok, QMessageBox::Ok},
        BoxCase{"YesNo", msgbox::kYesNo | msgbox::kDefaultButton1, QMessageBox::NoIcon,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes},
        BoxCase{"YesNoSecondDefault", msgbox::kYesNo | 256, QMessageBox::NoIcon,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
        BoxCase{"Critical", 16, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(QtMessageBox, ShowsTheTextPlainWithItsLineBreaksAndTheTitle) {
    auto box = BuildMessageBox("The file 'a<b>.xls' already exists, \r\ndo you want it?",
                               msgbox::kYesNo, "Export Polygon Properties to Excel File", nullptr);
    // Only the carriage return goes; the space before the line break stays. Plain text format
    // keeps "<b>" in a file name from being read as markup.
    EXPECT_EQ(box->text(), "The file 'a<b>.xls' already exists, \ndo you want it?");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->windowTitle(), "Export Polygon Properties to Excel File");
}

struct AnswerCase {
    const char* name;
    int32_t buttons;
    Qt::Key key;
    int32_t answer;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class MessageBoxAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(MessageBoxAnswer, WaitsForTheUserAndGivesTheirAnswer) {
    const AnswerCase& c = GetParam();
    bool pressed = false;
    // Runs inside the box's own event loop. Capturing by reference works because the locals live
    // until MsgBox has returned.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            QTest::keyClick(box, c.key);
            pressed = true;
        }
    });
    qt::QtMessageBox boxes;
    EXPECT_EQ(boxes.MsgBox("Overwrite?", c.buttons, "Title"), c.answer);
    // Shows that the answer came from the key and not from a call that returned without a box.
    EXPECT_TRUE(pressed) << "no modal box was up";
}

// Enter presses the default button. Esc gives No when there are two buttons and OK when that is
// the only one, so the caller gets a button's value either way.
INSTANTIATE_TEST_SUITE_P(
    Keys, MessageBoxAnswer,
    ::testing::Values(AnswerCase{"EnterIsYes", msgbox::kYesNo, Qt::Key_Return, msgbox::kYes},
                      AnswerCase{"EscIsNo", msgbox::kYesNo, Qt::Key_Escape, msgbox::kNo},
                      AnswerCase{"EnterIsOk", msgbox::kOKOnly, Qt::Key_Return, msgbox::kOK},
                      AnswerCase{"EscIsOk", msgbox::kExclamation, Qt::Key_Escape, msgbox::kOK}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace tarnwick
