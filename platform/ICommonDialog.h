#pragma once
// The common dialog control, used as the Save As dialog.

#include "platform/Unknown.h"

#include <memory>
#include <string>

namespace tarnwick {

class ICommonDialog : public virtual IUnknown {
public:
    virtual std::string FileName() = 0;
    virtual void SetFileName(const std::string& name) = 0;
    virtual void SetDefaultExt(const std::string& extension) = 0;
    // "Description (*.ext)|*.ext" pairs separated by "|".
    virtual void SetFilter(const std::string& filter) = 0;
    virtual void SetDialogTitle(const std::string& title) = 0;
    // Shows the Save As dialog; FileName is the empty text afterwards when the user cancelled.
    virtual void ShowSave() = 0;
};

} // namespace tarnwick
