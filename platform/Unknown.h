#pragma once
// Every interface of the platform derives from IUnknown, so that a kind test is a query on the
// object itself, as the host's component model answers it.

#include <memory>

namespace tarnwick {

class IUnknown {
public:
    virtual ~IUnknown() = default;
};

// The object as interface T, or none when it does not implement T.
template <class T, class U> std::shared_ptr<T> QueryInterface(const std::shared_ptr<U>& object) {
    return std::dynamic_pointer_cast<T>(object);
}

} // namespace tarnwick
