#include "Temporaries.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <utility>

namespace morvex {

namespace {

// A registered temporary file: its folder's descriptor and its name there.
struct Temporary {
    int folder;
    char name[1]; // NOLINT(modernize-avoid-c-arrays): followed by the rest of the name
};

// Written by the program, read by a signal handler: only lock-free atomics and
// memory that stays valid while it is registered.
std::array<std::atomic<Temporary*>, TemporaryRegistration::kCapacity> gTemporaries{};

sigset_t CleanedUpSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&signals, signal);
    }
    return signals;
}

extern "C" void RemoveTemporariesAndDie(int signal) {
    for (std::atomic<Temporary*>& slot : gTemporaries) {
        if (const Temporary* temporary = slot.load(); temporary != nullptr) {
            ::unlinkat(temporary->folder, temporary->name, 0);
        }
    }
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void CleanUpTemporariesOnSignals() {
    std::signal(SIGXFSZ, SIG_IGN);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue; // started under nohup or in the background: stays ignored
        }
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndDie;
        action.sa_mask = CleanedUpSignals();
        ::sigaction(signal, &action, nullptr);
    }
}

namespace {
// How many SignalsHeld of this thread are alive: only the outermost changes the mask.
thread_local int tHeldDepth = 0;
} // namespace

SignalsHeld::SignalsHeld() {
    if (tHeldDepth++ == 0) {
        static const sigset_t signals = CleanedUpSignals();
        ::pthread_sigmask(SIG_BLOCK, &signals, &previous_);
    }
}

SignalsHeld::~SignalsHeld() {
    if (--tHeldDepth == 0) {
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
}

TemporaryRegistration::TemporaryRegistration(int folder, const std::string& name) {
    auto* temporary = static_cast<Temporary*>(std::malloc(sizeof(Temporary) + name.size()));
    if (temporary == nullptr) {
        return;
    }
    temporary->folder = folder;
    std::memcpy(temporary->name, name.c_str(), name.size() + 1);
    // The search starts after the slot taken last: slots are mostly taken and freed
    // in turn, so the next free one is usually there.
    static std::atomic<std::size_t> next{0};
    const std::size_t start = next.load(std::memory_order_relaxed);
    for (std::size_t n = 0; n < gTemporaries.size(); ++n) {
        const std::size_t i = (start + n) % gTemporaries.size();
        Temporary* expected = nullptr;
        if (gTemporaries[i].load(std::memory_order_relaxed) == nullptr &&
            gTemporaries[i].compare_exchange_strong(expected, temporary)) {
            slot_ = static_cast<int>(i);
            next.store(i + 1, std::memory_order_relaxed);
            return;
        }
    }
    std::free(temporary);
}

TemporaryRegistration::~TemporaryRegistration() {
    Release();
}

TemporaryRegistration::TemporaryRegistration(TemporaryRegistration&& other) noexcept
    : slot_(std::exchange(other.slot_, -1)) {}

TemporaryRegistration& TemporaryRegistration::operator=(TemporaryRegistration&& other) noexcept {
    if (this != &other) {
        Release();
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

void TemporaryRegistration::Release() noexcept {
    if (slot_ >= 0) {
        std::free(gTemporaries[static_cast<std::size_t>(slot_)].exchange(nullptr));
        slot_ = -1;
    }
}

} // namespace morvex
