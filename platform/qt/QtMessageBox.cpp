/*
 * Turns a style number, made of bit fields for the button set, icon and default button, into a Qt
 * message box, and the pressed button back into a numeric answer. MsgBox finds the window to sit
 * over, has BuildMessageBox set the box up, runs it until the user answers and maps the result
 * through AnswerOf. Setting up a box does not show it, so its contents can be examined without
 * blocking.
 */
#include "platform/qt/QtMessageBox.h"

#include "platform/qt/QtText.h"

#include <QApplication>
#include <QPushButton>

namespace tarnwick::qt {

namespace {

constexpr int32_t kButtonSetMask = 0x7;
constexpr int32_t kIconMask = 0x70;
constexpr int32_t kDefaultButtonMask = 0x300;
constexpr int32_t kCritical = 16;
constexpr int32_t kQuestion = 32;
constexpr int32_t kInformation = 64;

QMessageBox::Icon IconOf(int32_t buttons) {
    // The icon field is compared as a whole, not bit by bit: a style of 48 holds the bits of both
    // 16 and 32 but matches neither case.
    switch (buttons & kIconMask) {
    case kCritical:
        return QMessageBox::Critical;
    case kQuestion:
        return QMessageBox::Question;
    case msgbox::kExclamation:
        return QMessageBox::Warning;
    case kInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The window the box belongs in front of: the modal one, else the active one.
QWidget* CurrentWindow() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

} // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(const std::string& prompt, int32_t buttons,
                                             const std::string& title, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(ToQString(title));
    // The system's texts are plain: a "<" in a layer name or an error is not markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(PlainLines(prompt));
    box->setIcon(IconOf(buttons));
    if ((buttons & kButtonSetMask) == msgbox::kYesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Only 0x100 in this field moves the default to No; 0, 0x200 and 0x300 leave it on Yes.
        const bool secondIsDefault = (buttons & kDefaultButtonMask) == 0x100;
        box->setDefaultButton(secondIsDefault ? QMessageBox::No : QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
    }
    return box;
}

int32_t AnswerOf(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Yes:
        return msgbox::kYes;
    case QMessageBox::No:
        return msgbox::kNo;
    default:
        return msgbox::kOK;
    }
}

int32_t QtMessageBox::MsgBox(const std::string& prompt, int32_t buttons, const std::string& title) {
    auto box = BuildMessageBox(prompt, buttons, title, CurrentWindow());
    box->exec();
    auto* clicked = box->clickedButton();
    const auto pressed = clicked != nullptr ? box->standardButton(clicked) : QMessageBox::NoButton;
    // AnswerOf turns NoButton into kOK, which is no answer to a Yes/No question, so that case has
    // to be caught before it.
    if (pressed == QMessageBox::NoButton && (buttons & kButtonSetMask) == msgbox::kYesNo) {
        return msgbox::kNo;
    }
    return AnswerOf(pressed);
}

} // namespace tarnwick::qt
