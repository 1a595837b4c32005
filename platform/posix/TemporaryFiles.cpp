#include "platform/posix/TemporaryFiles.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace tarnwick::posix {

namespace {

// Enough for every output of one run and the parallel writers that may come; a run with more
// open at once still writes, its extra files are just not removed by a signal.
constexpr int kSlots = 32;

struct Slot {
    std::atomic<bool> used{false};
    std::atomic<bool> taken{false};
    char path[PATH_MAX];
};

Slot slots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> finishRun{false};
std::atomic<bool> placed{false};
volatile sig_atomic_t held = 0; // the signal a run that made its file holds until it ends

void Install(int signal);

extern "C" void RemoveTemporariesAndEnd(int signal) {
    bool writing = false;
    for (Slot& slot : slots) {
        if (slot.used.load()) {
            ::unlink(slot.path);
            writing = true;
        }
    }
    if (finishRun.load() && placed.load() && !writing) {
        // The file is whole in its place: the run goes on to say so and end with its status.
        held = signal;
        Install(signal);
        return;
    }
    // The handler was reset to the default when it was entered; the signal, held back until the
    // handler returns, then ends the process as it would have without us.
    ::raise(signal);
}

void Install(int signal) {
    struct sigaction action {};
    action.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
}

sigset_t HeldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

} // namespace

TemporaryRegistration::TemporaryRegistration(const std::string& path) {
    if (path.size() >= PATH_MAX) {
        return;
    }
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (slots[i].taken.compare_exchange_strong(expected, true)) {
            std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
            slots[i].used.store(true);
            slot_ = i;
            return;
        }
    }
}

TemporaryRegistration::TemporaryRegistration(TemporaryRegistration&& other) noexcept
    : slot_(other.slot_) {
    other.slot_ = -1;
}

TemporaryRegistration& TemporaryRegistration::operator=(TemporaryRegistration&& other) noexcept {
    if (this != &other) {
        Forget();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

void TemporaryRegistration::Forget() {
    if (slot_ < 0) {
        return;
    }
    slots[slot_].used.store(false);
    slots[slot_].taken.store(false);
    slot_ = -1;
}

void RemoveTemporariesOnSignals(AfterOutput after) {
    finishRun.store(after == AfterOutput::FinishRun);
    for (int signal : kSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
            continue;
        }
        Install(signal);
    }
}

void OutputPlaced() noexcept {
    placed.store(true);
}

void EndIfInterrupted() noexcept {
    if (const int signal = held) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    placed.store(false); // until this output is in its place too
}

SignalsHeld::SignalsHeld() {
    const sigset_t held = HeldSignals();
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

} // namespace tarnwick::posix
