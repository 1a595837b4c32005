#include "platform/RunContext.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace tarnwick {

namespace {

std::mutex bindingLock;

// Innermost last; a binding that ends takes out its own entry, wherever it is.
thread_local std::vector<const RunContextBinding*> boundHere;

RunContext& ThreadsOwnContext() {
    thread_local RunContext own;
    return own;
}

} // namespace

RunContext::RunContext() = default;

RunContext::~RunContext() {
    while (!kept_.empty()) {
        kept_.pop_back();
    }
}

RunContext& CurrentRunContext() {
    return boundHere.empty() ? ThreadsOwnContext() : boundHere.back()->Context();
}

RunContextBinding::RunContextBinding(RunContext& context) : context_(context) {
    {
        std::lock_guard guard(bindingLock);
        const auto self = std::this_thread::get_id();
        if (context.bindings_ > 0 && context.boundOn_ != self) {
            throw std::logic_error("a run context is bound on another thread");
        }
        context.boundOn_ = self;
        ++context.bindings_;
    }
    boundHere.push_back(this);
}

RunContextBinding::~RunContextBinding() {
    const auto entry = std::find(boundHere.begin(), boundHere.end(), this);
    if (entry != boundHere.end()) {
        boundHere.erase(entry);
    }
    std::lock_guard guard(bindingLock);
    --context_.bindings_;
}

} // namespace tarnwick
