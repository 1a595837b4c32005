#pragma once
// What a run of the system keeps between the calls a host makes into it: the platform's
// services, and what each part of the system keeps for the run (the map context the command
// captured, the export dialog, the error route's state), which only that part knows. Whoever
// drives a run (a host, a test) creates one and binds it, for the calls it makes, on whichever
// thread makes them; the system's procedures find it there, so two runs never see each other's
// state and a run may go on from another thread once the first has let it go.

#include "platform/Platform.h"

#include <memory>
#include <thread>
#include <vector>

namespace tarnwick {

class RunContext {
public:
    RunContext();
    // What the parts kept goes first, the last made first, while the services it may reach are
    // still here.
    ~RunContext();
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    PlatformServices services;

    // The state of type State a part of the system keeps for the run: made, value-initialized,
    // the first time the part asks for it.
    template <class State> State& Kept() {
        // One key a type, wherever it is asked for.
        static const char key = 0;
        for (const Entry& entry : kept_) {
            if (entry.key == &key) {
                return static_cast<Held<State>&>(*entry.held).state;
            }
        }
        auto held = std::make_unique<Held<State>>();
        State& state = held->state;
        kept_.push_back({&key, std::move(held)});
        return state;
    }

private:
    friend class RunContextBinding;
    // A context goes on one thread at a time; these are guarded by the bindings' lock.
    std::thread::id boundOn_;
    int bindings_ = 0;

    struct HeldState {
        virtual ~HeldState() = default;
    };
    template <class State> struct Held final : HeldState { State state{}; };
    struct Entry {
        const void* key;
        std::unique_ptr<HeldState> held;
    };
    std::vector<Entry> kept_;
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
