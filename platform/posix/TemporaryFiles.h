#pragma once
// The temporary files an output is being written into, known to the signal handler so that an
// interrupted run (Ctrl-C, a plain kill) removes them before it ends. Registration and removal
// are async-signal-safe: a fixed table of paths, no allocation in the handler.

#include <signal.h>
#include <string>

namespace tarnwick::posix {

// A temporary file's place in the table; forget it once it was renamed into place or removed.
class TemporaryRegistration {
public:
    TemporaryRegistration() = default;
    explicit TemporaryRegistration(const std::string& path);
    ~TemporaryRegistration() { Forget(); }
    TemporaryRegistration(const TemporaryRegistration&) = delete;
    TemporaryRegistration& operator=(const TemporaryRegistration&) = delete;
    TemporaryRegistration(TemporaryRegistration&& other) noexcept;
    TemporaryRegistration& operator=(TemporaryRegistration&& other) noexcept;

    void Forget();

private:
    int slot_ = -1;
};

// What a signal does once an output is complete in its place and no other is being written.
enum class AfterOutput {
    End,       // ends the process as before: an interactive host that runs on
    FinishRun, // is held: a run that made its file exits with its own status (0), unless it
               // starts another output, which the held signal then ends before it is made
};

// SIGINT, SIGTERM and SIGHUP remove every registered temporary file, then end the process by the
// same signal, so that its parent sees the conventional status (130, 143, 129). A signal the
// process was started ignoring (a job in the background of a script) stays ignored.
void RemoveTemporariesOnSignals(AfterOutput after = AfterOutput::End);

// An output is complete in its place (renamed over its target, or all given to its stream).
void OutputPlaced() noexcept;
// Before another output is made: a signal held since the last one was placed ends the process.
void EndIfInterrupted() noexcept;

// Holds those signals back while a temporary file is made and registered, or renamed into place
// and forgotten, so that no signal falls between the two.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

} // namespace tarnwick::posix
