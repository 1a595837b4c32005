/*
 * Builds a Qt dialog from the controls of a form model and keeps the two in step. The constructor
 * makes one widget per control, grows the layout until the captions fit, connects the widgets and
 * registers Refresh as the form's change listener. A user's action goes through Forward to a
 * handler of the form, and the form's changes come back through Refresh, which writes the model
 * into the widgets with their signals blocked so that the write is not taken for another action.
 * Detach cuts both directions, and the form must outlive the view until then.
 */
#include "hosts/qtview/ExportDialogView.h"

#include "command/Identity.h"
#include "command/Mod_PublicFunctions.h"
#include "errors/CaughtError.h"
#include "hosts/qtview/CaptionFit.h"
#include "hosts/qtview/TwipsGeometry.h"
#include "platform/qt/QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QtGlobal>

namespace tarnwick::qt {

namespace {

// CustomizeWindowHint drops the default title bar hints, so the bar has just what is listed here:
// no minimise or maximise button for a dialog of fixed size.
constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowCloseButtonHint;

// The form was laid out for a narrow 8-point sans serif. Liberation Sans, which the set-up
// installs, comes closest; without it the font system's nearest sans serif stands in, and the
// layout grows to fit whatever font is used.
QFont FormFont() {
    QFont font;
    font.setFamilies(
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")});
    // Used when none of the families above is installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

QStringList ToQStringList(const std::vector<std::string>& items) {
    QStringList list;
    list.reserve(static_cast<int>(items.size()));
    for (const std::string& item : items) {
        list.append(ToQString(item));
    }
    return list;
}

QStringList ItemTexts(const QComboBox& combo) {
    QStringList list;
    for (int i = 0; i < combo.count(); ++i) {
        list.append(combo.itemText(i));
    }
    return list;
}

QStringList ItemTexts(const QListWidget& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) {
        texts.append(list.item(i)->text());
    }
    return texts;
}

// Only what differs is set, and the edit field's cursor stays where the user had it.
void ShowCombo(QComboBox& combo, const ComboBox& model) {
    QLineEdit& edit = *combo.lineEdit();
    // The blocker Refresh holds on the combo box does not cover its edit field, which is an object
    // of its own.
    const QSignalBlocker blocker(edit);
    const QString before = edit.text();
    const int cursor = edit.cursorPosition();
    const QStringList items = ToQStringList(model.items);
    if (ItemTexts(combo) != items) {
        // Clearing also empties the edit field, and filling an empty box selects its first item.
        // The cursor is therefore read before this, and the index and the text are compared after
        // it.
        combo.clear();
        combo.addItems(items);
    }
    // An index past the end means no choice: with 3 items, 3 becomes -1. The text is set after the
    // index because choosing an item writes that item's text into the edit field.
    const int index = model.listIndex < combo.count() ? model.listIndex : -1;
    if (combo.currentIndex() != index) {
        combo.setCurrentIndex(index);
    }
    const QString text = ToQString(model.text);
    if (edit.text() != text) {
        combo.setEditText(text);
    }
    // Rewriting the same text moves the cursor to the end: with 'par' and the cursor after the
    // 'p', it goes back to 1. A text that did change keeps the position Qt gave it.
    if (text == before && edit.cursorPosition() != cursor) {
        edit.setCursorPosition(cursor);
    }
}

void ShowCheckList(QListWidget& list, const CheckListBox& model) {
    const QStringList items = ToQStringList(model.items);
    // Rows are rebuilt just when their texts differ, since a rebuild loses the current row and the
    // scroll position. After this the list has as many rows as the model has items, which the loop
    // below relies on.
    if (ItemTexts(list) != items) {
        list.clear();
        for (const QString& text : items) {
            auto* item = new QListWidgetItem(text, &list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // Without a state of its own an item draws no check box.
            item->setCheckState(Qt::Unchecked);
        }
    }
    for (int i = 0; i < list.count(); ++i) {
        const Qt::CheckState state = model.Selected(i) ? Qt::Checked : Qt::Unchecked;
        if (list.item(i)->checkState() != state) {
            list.item(i)->setCheckState(state);
        }
    }
}

template <class Widget> void ShowCaption(Widget& widget, const Control& control) {
    const QString caption = ToQString(control.caption);
    if (widget.text() != caption) {
        widget.setText(caption);
    }
}

// The system's error box, or when even that fails, Qt's warning log: an exception must not
// leave a Qt event handler.
void ShowUnexpected(const std::string& description) {
    // This runs inside a catch block, so a second exception is caught as well. The '%s' keeps a
    // percent sign in the description from being read as a format.
    try {
        ShowErrorBox(description, identity::kLibraryTitle);
    } catch (...) {
        qWarning("%s", description.c_str());
    }
}

} // namespace

ExportDialogView::ExportDialogView(FrmExportDialog& form)
    : FormView(nullptr, kDialogFlags), form_(form) {
    // Closing deletes the view, so it has to be created with new and must not be used after it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FrmExportDialog"));
    setWindowTitle(ToQString(kExportDialogCaption));
    setFont(FormFont());
    const int dpiX = logicalDpiX();
    const int dpiY = logicalDpiY();

    // Frames come before the controls they hold.
    std::vector<std::pair<QWidget*, QRect>> placed;
    for (const Control* control : form_.AllControls()) {
        // A control whose frame is not in the map becomes a child of the dialog itself, and its
        // rectangle then counts from the dialog's corner instead of the frame's.
        const auto frame = frames_.find(control->frame);
        QWidget* parent = frame != frames_.end() ? frame->second : this;
        QWidget* widget = MakeWidget(*control, parent);
        widget->setObjectName(ToQString(control->name));
        const QRect rect = PixelRect(control->rect, dpiX, dpiY);
        widget->setGeometry(rect);
        placed.emplace_back(widget, rect);
        // The key is the control's address, so the form's controls must stay where they are while
        // the view uses them.
        widgets_[control] = widget;
        if (control->kind == ControlKind::Frame) {
            frames_[control->name] = widget;
        }
    }
    // The twips are the least size: the whole form grows when the font used, a host's style
    // sheet's included, needs more room for a caption.
    ensurePolished();
    // The tightest caption decides for the whole form: one that needs 59 pixels in a width of 50
    // gives (59 + 1) / 50 = 1.2, and a widget at x 10 with width 50 then runs from 12 to 72.
    scale_ = CaptionScale(placed);
    for (const auto& [widget, rect] : placed) {
        widget->setGeometry(ScaledRect(rect, scale_));
    }
    setFixedSize(ScaledRect(QRect(QPoint(0, 0), PixelSize(kExportDialogWidthTwips,
                                                          kExportDialogHeightTwips, dpiX, dpiY)),
                            scale_)
                     .size());
    // Connecting and ordering look widgets up with at(), which throws for a missing one, so they
    // wait until the map is full. MakeWidget has set captions but no values, lists or enabled
    // states; the first Refresh brings those.
    ConnectActions();
    ApplyTabOrder();
    form_.SetChangeListener([this] { Refresh(); });
    Refresh();
}

ExportDialogView::~ExportDialogView() {
    // Covers a view deleted without a close event. After closeEvent the flag is already false, so
    // the form is not told twice.
    if (attached_) {
        Detach();
        form_.WindowClosed();
    }
}

QWidget* ExportDialogView::WidgetOf(const Control& control) const {
    const auto found = widgets_.find(&control);
    return found != widgets_.end() ? found->second : nullptr;
}

// Makes Forward ignore later events and removes the listener, which holds a pointer to this view.
// It does not tell the form that the window has gone; closeEvent and the destructor do that next,
// when a change the form makes can no longer reach Refresh.
void ExportDialogView::Detach() {
    if (attached_) {
        attached_ = false;
        form_.SetChangeListener({});
    }
}

QWidget* ExportDialogView::MakeWidget(const Control& control, QWidget* parent) {
    const QString caption = ToQString(control.caption);
    switch (control.kind) {
    case ControlKind::Frame:
        return new QGroupBox(parent);
    case ControlKind::Label:
        return new QLabel(caption, parent);
    case ControlKind::OptionButton: {
        auto* button = new QRadioButton(caption, parent);
        // Option buttons exclude one another by the frame name of their controls. The entry starts
        // as null and gets its group with the first button of that frame.
        QButtonGroup*& group = groups_[control.frame];
        if (group == nullptr) {
            group = new QButtonGroup(this);
        }
        group->addButton(button);
        return button;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(caption, parent);
    case ControlKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        // This creates the edit field, so it has to come before the lines that use lineEdit().
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // Typing chooses nothing: no completion, and no choice of the item the typed text
        // matches when the edit field is left.
        combo->setCompleter(nullptr);
        QObject::disconnect(combo->lineEdit(), SIGNAL(editingFinished()), combo, nullptr);
        return combo;
    }
    case ControlKind::CheckListBox:
        return new QListWidget(parent);
    case ControlKind::CommandButton: {
        const auto& model = static_cast<const CommandButton&>(control);
        auto* button = new QPushButton(caption, parent);
        button->setDefault(model.isDefault);
        // Remembered for reject, which clicks it.
        if (model.isCancel) {
            cancel_ = button;
        }
        return button;
    }
    }
    return new QWidget(parent);
}

// The handlers connected below reach the form through here. A detached view drops the action, and
// an exception ends in a message instead of passing into Qt's event loop.
void ExportDialogView::Forward(const std::function<void()>& action) {
    if (!attached_) {
        return;
    }
    try {
        action();
    } catch (...) {
        ShowUnexpected(CaughtError().Description());
    }
}

// Option buttons act when the user turns them on; a click on the one already on changes nothing.
void ExportDialogView::OnChosen(const Control& option, std::function<void()> action) {
    auto* button = static_cast<QRadioButton*>(widgets_.at(&option));
    // Turning one button on turns another of its group off, and that one's signal arrives with on
    // false and is dropped.
    connect(button, &QAbstractButton::toggled, this, [this, action = std::move(action)](bool on) {
        if (on) {
            Forward(action);
        }
    });
}

void ExportDialogView::OnClicked(const Control& button, std::function<void(bool)> action) {
    auto* widget = static_cast<QAbstractButton*>(widgets_.at(&button));
    // clicked comes from the user or from click(), not from setChecked, so showing the model's
    // value does not set it off.
    connect(
        widget, &QAbstractButton::clicked, this,
        [this, action = std::move(action)](bool checked) { Forward([&] { action(checked); }); });
}

void ExportDialogView::ConnectActions() {
    FrmExportDialog& f = form_;
    for (int i = 0; i < 3; ++i) {
        OnChosen(f.opLayerType[i], [&f, i] { f.ClickLayerType(i); });
    }
    for (size_t i = 0; i < f.opExport.size(); ++i) {
        const int index = static_cast<int>(i);
        OnChosen(f.opExport[i], [&f, index] { f.ClickExportOption(index); });
    }
    OnChosen(f.OptAllFeatures, [&f] { f.ClickAllFeatures(); });
    OnChosen(f.OptSelectedFeatures, [&f] { f.ClickSelectedFeatures(); });
    for (CheckBox* box :
         {&f.ChkArea, &f.ChkPerimeter, &f.ChkCentroidCoordinates, &f.chkPointsCoordinates}) {
        OnClicked(*box, [&f, box](bool checked) { f.SetCheck(*box, checked); });
    }
    OnClicked(f.CmdExport, [&f](bool) { f.CmdExport_Click(); });
    OnClicked(f.CmdCancel, [&f](bool) { f.CmdCancel_Click(); });

    auto* layers = static_cast<QComboBox*>(widgets_.at(&f.CboPolygonLayer));
    // activated reports a choice by the user, even of the item already shown, and not an index set
    // by the program. textEdited likewise reports typing and not setText.
    connect(layers, QOverload<int>::of(&QComboBox::activated), this,
            [this, &f](int index) { Forward([&] { f.ChooseLayerItem(index); }); });
    connect(layers->lineEdit(), &QLineEdit::textEdited, this, [this, &f](const QString& text) {
        Forward([&] { f.TypeLayerText(ToStdString(text)); });
    });

    auto* identifiers = static_cast<QComboBox*>(widgets_.at(&f.CboIdentifierField));
    connect(identifiers, QOverload<int>::of(&QComboBox::activated), this,
            [this, &f](int index) { Forward([&] { f.ChooseIdentifierItem(index); }); });
    connect(identifiers->lineEdit(), &QLineEdit::textEdited, this, [this, &f](const QString& text) {
        Forward([&] { f.TypeIdentifierText(ToStdString(text)); });
    });

    auto* fields = static_cast<QListWidget*>(widgets_.at(&f.LstFields));
    // itemChanged also fires when the program sets a check state; the blocker in Refresh is what
    // keeps that from coming back as a user's tick.
    connect(fields, &QListWidget::itemChanged, this, [this, &f, fields](QListWidgetItem* item) {
        const int row = fields->row(item);
        const bool checked = item->checkState() == Qt::Checked;
        Forward([&] { f.SetFieldChecked(row, checked); });
    });
}

void ExportDialogView::ApplyTabOrder() {
    QWidget* previous = nullptr;
    for (const Control* control : form_.AllControls()) {
        QWidget* widget = widgets_.at(control);
        // Labels and frames take no focus and are left out of the chain: for a box, a label and a
        // button, the box is linked straight to the button.
        if (widget->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        if (previous != nullptr) {
            setTabOrder(previous, widget);
        }
        previous = widget;
    }
}

void ExportDialogView::Refresh() {
    // An exclusive group cannot show a form whose options are all off.
    for (auto& [frame, group] : groups_) {
        // While a group is exclusive, Qt refuses to turn its checked button off, so the old choice
        // would stay on.
        group->setExclusive(false);
    }
    for (const Control* control : form_.AllControls()) {
        QWidget* widget = widgets_.at(control);
        // Without this, setChecked would emit toggled and run the form's click handler for a value
        // the form itself had set.
        const QSignalBlocker blocker(widget);
        if (widget->isEnabled() != control->enabled) {
            widget->setEnabled(control->enabled);
        }
        switch (control->kind) {
        case ControlKind::Frame:
            break;
        case ControlKind::Label:
            ShowCaption(*static_cast<QLabel*>(widget), *control);
            break;
        case ControlKind::OptionButton: {
            auto* button = static_cast<QRadioButton*>(widget);
            ShowCaption(*button, *control);
            button->setChecked(static_cast<const OptionButton*>(control)->value);
            break;
        }
        case ControlKind::CheckBox: {
            auto* box = static_cast<QCheckBox*>(widget);
            ShowCaption(*box, *control);
            // 1 alone counts as checked; with another value, such as 2, the box shows clear.
            box->setChecked(static_cast<const CheckBox*>(control)->value == 1);
            break;
        }
        case ControlKind::ComboBox:
            ShowCombo(*static_cast<QComboBox*>(widget), *static_cast<const ComboBox*>(control));
            break;
        case ControlKind::CheckListBox:
            ShowCheckList(*static_cast<QListWidget*>(widget),
                          *static_cast<const CheckListBox*>(control));
            break;
        case ControlKind::CommandButton:
            ShowCaption(*static_cast<QPushButton*>(widget), *control);
            break;
        }
    }
    for (auto& [frame, group] : groups_) {
        // Restored without changing which buttons are on, so the user's next choice again turns
        // the others off.
        group->setExclusive(true);
    }
}

void ExportDialogView::closeEvent(QCloseEvent* event) {
    // Detaching first lets the form clean up without refreshing a closing window. Once the event
    // is accepted, Qt deletes the view.
    if (attached_) {
        Detach();
        form_.WindowClosed();
    }
    event->accept();
}

FormView* MakeExportDialogView(IForm& form) {
    auto* dialog = dynamic_cast<FrmExportDialog*>(&form);
    // A form of another type gets a null pointer. The view has no parent, and frees itself when
    // closed.
    return dialog != nullptr ? new ExportDialogView(*dialog) : nullptr;
}

// Escape arrives here and acts as a click on the cancel button, so the form's own handler decides
// what happens. The base class is not called: with that button missing or disabled, the dialog
// stays open.
void ExportDialogView::reject() {
    if (cancel_ != nullptr && cancel_->isEnabled()) {
        cancel_->click();
    }
}

} // namespace tarnwick::qt
