#include "platform/Platform.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

namespace tarnwick {

namespace {

thread_local PlatformServices services;

template <class T> T& Installed(const std::shared_ptr<T>& service, const char* what) {
    if (!service) {
        Raise(errors::kObjectNotSet, what, errors::kObjectNotSetText);
    }
    return *service;
}

} // namespace

PlatformServices& Platform() {
    return services;
}

void InstallPlatform(PlatformServices installed) {
    services = std::move(installed);
}

IWindowSystem& WindowSystem() {
    return Installed(services.windowSystem, "WindowSystem");
}
IMessageBox& MessageBox() {
    return Installed(services.messageBox, "MessageBox");
}
IBeep& SystemBeep() {
    return Installed(services.beep, "Beep");
}
IScreen& Screen() {
    return Installed(services.screen, "Screen");
}
IFileSystem& FileSystem() {
    return Installed(services.fileSystem, "FileSystem");
}

} // namespace tarnwick
