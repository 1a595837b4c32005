#pragma once
// The host application and its open document.

#include "platform/Unknown.h"

#include <cstdint>
#include <memory>

namespace tarnwick {

class IMap;

// A document of any kind; map documents answer to IMxDocument.
class IDocument : public virtual IUnknown {};

class IMxDocument : public virtual IDocument {
public:
    // The map shown in the host's data view.
    virtual std::shared_ptr<IMap> FocusMap() = 0;
};

using WindowHandle = intptr_t;

class IApplication : public virtual IUnknown {
public:
    virtual std::shared_ptr<IDocument> Document() = 0;
    // The host's main window.
    virtual WindowHandle hWnd() = 0;
};

} // namespace tarnwick
