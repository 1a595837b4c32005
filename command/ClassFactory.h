#pragma once
// Creating the library's class by its ProgID or CLSID, as a host's component loader asks for it,
// and telling the host whether the library may be unloaded.

#include "platform/ICommand.h"

#include <memory>
#include <string>

namespace tarnwick {

// A new instance of the class named by ProgID or CLSID (braces and letter case as written or
// not); an unknown name raises error 429.
std::shared_ptr<ICommand> CreateObject(const std::string& progIdOrClsid);

// True when no instance of the class is alive.
bool DllCanUnloadNow();

} // namespace tarnwick
