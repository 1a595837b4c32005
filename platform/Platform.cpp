/*
 * Resolves services through the run context current at each call, so accessors follow whichever
 * context is bound.
 */
#include "platform/Platform.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/RunContext.h"

namespace tarnwick {

namespace {

// The reference shares no ownership: something else, normally the context, must keep the service
// alive while it is used.
template <class T> T& Installed(const std::shared_ptr<T>& service, const char* what) {
    if (!service) {
        Raise(errors::kObjectNotSet, what, errors::kObjectNotSetText);
    }
    return *service;
}

} // namespace

PlatformServices& Platform() {
    return CurrentRunContext().services;
}

void InstallPlatform(PlatformServices installed) {
    // Replaces the whole set, so a service left null in the argument is no longer installed.
    Platform() = std::move(installed);
}

IWindowSystem& WindowSystem() {
    return Installed(Platform().windowSystem, "WindowSystem");
}
IMessageBox& MessageBox() {
    return Installed(Platform().messageBox, "MessageBox");
}
IBeep& SystemBeep() {
    return Installed(Platform().beep, "Beep");
}
IScreen& Screen() {
    return Installed(Platform().screen, "Screen");
}
IFileSystem& FileSystem() {
    return Installed(Platform().fileSystem, "FileSystem");
}

} // namespace tarnwick
