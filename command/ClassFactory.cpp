/*
 * Compares the requested name with the two identities of the one class it can build. The unload
 * answer rests on the instance count that the class's own constructor and destructor keep.
 */
#include "command/ClassFactory.h"

#include "command/ClsTarnwickProp2Xl.h"
#include "command/Identity.h"
#include "platform/Error.h"

#include <algorithm>
#include <cctype>

namespace tarnwick {

namespace {

constexpr int32_t kCannotCreateObject = 429;

// Works on a copy, so the caller's spelling survives for the error text; "{ab-1}" becomes "AB-1".
std::string Normalized(std::string text) {
    std::erase_if(text, [](char c) { return c == '{' || c == '}'; });
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

std::shared_ptr<ICommand> CreateObject(const std::string& progIdOrClsid) {
    const std::string wanted = Normalized(progIdOrClsid);
    if (wanted == Normalized(identity::kProgId) || wanted == Normalized(identity::kClsid)) {
        return std::make_shared<ClsTarnwickProp2Xl>();
    }
    Raise(kCannotCreateObject, identity::kLibraryTitle,
          "Cannot create the object: " + progIdOrClsid);
}

bool DllCanUnloadNow() {
    return ClsTarnwickProp2Xl::LiveInstances() == 0;
}

} // namespace tarnwick
