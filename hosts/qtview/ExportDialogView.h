#pragma once
// The window of the export dialog: a widget for each control of the form, placed where the
// form's twips say (the whole form grown when the font used needs more room for a caption),
// showing the form's state and handing the user's clicks and typing to the form's actions. It
// decides nothing itself: after each change the form makes, it shows the form again.

#include "dialog/FrmExportDialog.h"
#include "platform/qt/FormView.h"

#include <QDialog>
#include <QSizeF>
#include <functional>
#include <map>
#include <string>

class QButtonGroup;
class QPushButton;

namespace tarnwick::qt {

class ExportDialogView final : public FormView {
public:
    explicit ExportDialogView(FrmExportDialog& form);
    // A view deleted while still following its form (its owner went away) tells the form.
    ~ExportDialogView() override;

    ExportDialogView(const ExportDialogView&) = delete;
    ExportDialogView& operator=(const ExportDialogView&) = delete;

    // The widget that shows the control, or none for a control of another form.
    QWidget* WidgetOf(const Control& control) const;
    // Stops following the form, so that closing the window tells the form nothing.
    void Detach() override;
    bool Attached() const { return attached_; }
    // Shows every control as the form holds it now.
    void Refresh();
    // How much the form grew over its twips so that every caption fits (1 by 1 when it did not).
    QSizeF Scale() const { return scale_; }

protected:
    // The close box: the form unloads.
    void closeEvent(QCloseEvent* event) override;
    // Esc: the cancel button's click.
    void reject() override;

private:
    QWidget* MakeWidget(const Control& control, QWidget* parent);
    void ConnectActions();
    void ApplyTabOrder();
    void OnChosen(const Control& option, std::function<void()> action);
    void OnClicked(const Control& button, std::function<void(bool)> action);
    void Forward(const std::function<void()>& action);

    FrmExportDialog& form_;
    bool attached_ = true;
    std::map<const Control*, QWidget*> widgets_;
    std::map<std::string, QWidget*> frames_;
    std::map<std::string, QButtonGroup*> groups_;
    QPushButton* cancel_ = nullptr;
    QSizeF scale_{1.0, 1.0};
};

// The view of the export dialog; none for another form. What a host gives the Qt window system.
FormView* MakeExportDialogView(IForm& form);

} // namespace tarnwick::qt
