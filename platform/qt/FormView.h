#pragma once
// The window of a form of the system: a view that shows the form and hands it the user's clicks.
// The window system makes one with the maker a host gives it, and knows the view by this class
// alone, so that the platform needs nothing of the forms themselves.

#include "platform/IWindowSystem.h"

#include <QDialog>
#include <functional>

namespace tarnwick::qt {

class FormView : public QDialog {
public:
    using QDialog::QDialog;
    // Stops following the form, so that closing the window tells the form nothing.
    virtual void Detach() = 0;
};

// The view of a form, or none for a form it has no view for.
using FormViewMaker = std::function<FormView*(IForm& form)>;

} // namespace tarnwick::qt
