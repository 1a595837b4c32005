#pragma once
// What a run of the system keeps between the calls a host makes into it: the platform's
// services, the map context the command captured, the export dialog, the error route's state
// and recorder, and the error Enabled last showed. Whoever drives a run (a host, a test) creates
// one and binds it, for the calls it makes, on whichever thread makes them; the system's
// procedures find it there, so two runs never see each other's state and a run may go on from
// another thread once the first has let it go.

#include "platform/IApplication.h"
#include "platform/ICallStackRecorder.h"
#include "platform/IMap.h"
#include "platform/IWindowSystem.h"
#include "platform/Platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick {

class RunContext {
public:
    RunContext();
    ~RunContext();
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    PlatformServices services;

    // The map context the command captures at each click.
    std::shared_ptr<IApplication> application;
    std::shared_ptr<IMxDocument> document;
    std::shared_ptr<IMap> focusMap;

    // The error route: whether the next description already holds the error block, and the
    // recorder once it was first needed.
    bool descriptionFormatted = false;
    std::shared_ptr<ICallStackRecorder> recorder;

    // The last error Enabled showed: a persisting error is shown once while it persists.
    struct ShownError {
        int32_t number;
        std::string description;
    };
    std::optional<ShownError> enabledErrorShown;

    // The export dialog once made; only the dialog module fills it, and knows its type. Last, so
    // that it goes first, while the services it may reach are still here.
    std::unique_ptr<IForm> exportDialog;

private:
    friend class RunContextBinding;
    // A context goes on one thread at a time; these are guarded by the bindings' lock.
    std::thread::id boundOn_;
    int bindings_ = 0;
};

// The context of the calls this thread makes now: the one bound last here and still bound, else
// the thread's own, which a thread that binds none uses as before.
RunContext& CurrentRunContext();

// Binds a context to the calling thread until it goes away (on the same thread). Bindings may
// nest and may end in any order. Binding a context that is still bound on another thread raises
// std::logic_error: one run's calls are made one after the other.
class RunContextBinding {
public:
    explicit RunContextBinding(RunContext& context);
    ~RunContextBinding();
    RunContextBinding(const RunContextBinding&) = delete;
    RunContextBinding& operator=(const RunContextBinding&) = delete;
    RunContext& Context() const { return context_; }

private:
    RunContext& context_;
};

} // namespace tarnwick
