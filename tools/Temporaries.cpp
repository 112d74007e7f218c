#include "Temporaries.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <shared_mutex>
#include <unistd.h>
#include <utility>

namespace morvex {

namespace {

// A registered temporary file: its folder's descriptor and its name there.
struct Temporary {
    int folder;
    char name[1]; // NOLINT(modernize-avoid-c-arrays): followed by the rest of the name
};

// Taken and given back under SignalsHeld, read by the cleanup once no step runs.
std::array<std::atomic<Temporary*>, TemporaryRegistration::kCapacity> gTemporaries{};

// Each step under SignalsHeld shares it; the cleanup of a signal takes it whole.
std::shared_mutex gSteps;
// The signal that came, or 0: set by the handler, which is all it does besides
// waking the cleanup through the pipe.
std::atomic<int> gSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
int gWake[2] = {-1, -1};
// The process that set the handlers up: a child forked from it has no cleanup
// thread, and dies at once.
pid_t gProgram = 0;
// Set up by CleanUpTemporariesOnSignals; the cleanup thread starts with the first
// step under SignalsHeld (before any temporary file exists), not with every program.
std::atomic<bool> gCleanupWanted{false};
std::atomic<bool> gCleanupStarted{false};
std::mutex gCleanupStart;

extern "C" void NoteSignal(int signal) {
    const int saved = errno;
    // Before the cleanup thread there is no temporary file: the signal acts at once.
    if (::getpid() != gProgram || !gCleanupStarted.load()) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        errno = saved;
        return;
    }
    int none = 0;
    gSignal.compare_exchange_strong(none, signal);
    const char wake = 0;
    [[maybe_unused]] const ssize_t written = ::write(gWake[1], &wake, 1);
    errno = saved;
}

// A thread whose step a signal has ended waits here for the end of the program.
[[noreturn]] void AwaitEnd() {
    for (;;) {
        ::pause();
    }
}

// The cleanup thread: waits for a signal, then for every step under way, removes the
// temporary files and ends the program as the signal would have.
extern "C" void* CleanUpOnSignal(void* /*unused*/) {
    char wake = 0;
    while (::read(gWake[0], &wake, 1) != 1) {
        if (errno != EINTR) {
            return nullptr; // no pipe: a signal ends the program without cleanup
        }
    }
    const int signal = gSignal.load();
    gSteps.lock(); // held to the end: no step begins any more
    for (std::atomic<Temporary*>& slot : gTemporaries) {
        if (const Temporary* temporary = slot.load(); temporary != nullptr) {
            ::unlinkat(temporary->folder, temporary->name, 0);
        }
    }
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

// Starts the cleanup thread once; where it cannot start, signals act at once as they
// always do.
void StartCleanup() {
    const std::lock_guard hold(gCleanupStart);
    if (gCleanupStarted.load()) {
        return;
    }
    if (::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    // The reading end waits; only the handler's end must never block.
    ::fcntl(gWake[0], F_SETFL, 0);
    pthread_t cleanup{};
    if (::pthread_create(&cleanup, nullptr, CleanUpOnSignal, nullptr) != 0) {
        ::close(gWake[0]);
        ::close(gWake[1]);
        gWake[0] = gWake[1] = -1;
        return;
    }
    ::pthread_detach(cleanup);
    gCleanupStarted = true;
}

} // namespace

void CleanUpTemporariesOnSignals() {
    std::signal(SIGXFSZ, SIG_IGN);
    gProgram = ::getpid();
    gCleanupWanted = true;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue; // started under nohup or in the background: stays ignored
        }
        struct sigaction action {};
        action.sa_handler = NoteSignal;
        action.sa_flags = SA_RESTART; // the program goes on until the cleanup ends it
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

namespace {
// How many SignalsHeld of this thread are alive: only the outermost takes the lock.
thread_local int tHeldDepth = 0;
} // namespace

SignalsHeld::SignalsHeld() {
    if (tHeldDepth++ == 0) {
        if (gCleanupWanted.load() && !gCleanupStarted.load()) {
            StartCleanup();
        }
        if (gSignal.load() != 0) {
            AwaitEnd(); // the cleanup waits for the steps under way, not for new ones
        }
        gSteps.lock_shared();
    }
}

SignalsHeld::~SignalsHeld() {
    if (--tHeldDepth == 0) {
        gSteps.unlock_shared();
        if (gSignal.load() != 0) {
            AwaitEnd();
        }
    }
}

TemporaryRegistration::TemporaryRegistration(int folder, const std::string& name) {
    auto* temporary = static_cast<Temporary*>(std::malloc(sizeof(Temporary) + name.size()));
    if (temporary == nullptr) {
        return;
    }
    temporary->folder = folder;
    std::memcpy(temporary->name, name.c_str(), name.size() + 1);
    const SignalsHeld held;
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
        const SignalsHeld held; // never freed while the cleanup reads it
        std::free(gTemporaries[static_cast<std::size_t>(slot_)].exchange(nullptr));
        slot_ = -1;
    }
}

} // namespace morvex
