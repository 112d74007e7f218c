#include "Temporaries.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace morvex {

namespace {

// Written by the program, read by a signal handler: only lock-free atomics and
// memory that stays valid while it is registered.
std::array<std::atomic<char*>, 64> gTemporaries{};

extern "C" void RemoveTemporariesAndDie(int signal) {
    for (std::atomic<char*>& slot : gTemporaries) {
        if (char* path = slot.load(); path != nullptr) {
            ::unlink(path);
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
        sigemptyset(&action.sa_mask);
        for (int blocked : {SIGINT, SIGTERM, SIGHUP}) {
            sigaddset(&action.sa_mask, blocked);
        }
        ::sigaction(signal, &action, nullptr);
    }
}

TemporaryRegistration::TemporaryRegistration(const std::string& path) {
    char* copy = ::strdup(path.c_str());
    if (copy == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < gTemporaries.size(); ++i) {
        char* expected = nullptr;
        if (gTemporaries[i].compare_exchange_strong(expected, copy)) {
            slot_ = static_cast<int>(i);
            return;
        }
    }
    std::free(copy);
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
