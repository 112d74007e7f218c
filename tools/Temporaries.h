#pragma once

#include <string>

// Temporary files that a signal must not leave behind, and the steps that a signal
// must not split. A program that writes files through Replacement calls
// CleanUpTemporariesOnSignals() once at start, before it starts any thread.
namespace morvex {

// SIGINT, SIGTERM and SIGHUP remove every registered temporary file and then end
// the program as the signal would have (a signal the program was started with
// ignored stays ignored). Whichever thread a signal arrives on, its handler only
// wakes one thread of cleanup, which waits until no step under SignalsHeld is under
// way on any thread, removes the temporary files and ends the program. That thread
// starts with the first step under SignalsHeld; a signal before it acts at once. SIGXFSZ is
// ignored, so that a file-size limit fails the write with EFBIG, which is reported
// like any other write error.
void CleanUpTemporariesOnSignals();

// A step that a signal must not split, on any thread: while one lives, the cleanup
// of a signal waits; once a signal has come, no new step begins, and the thread that
// ends one waits for the end of the program. Creating and registering a temporary
// file, and giving names in a commit, happen under it, so that the cleanup finds
// every step done or not begun.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// Registers a temporary file, named within an open folder, for removal on a signal;
// the token unregisters it. The folder's descriptor must stay open while the file
// is registered. Holds up to 512 names at once; more are still removed by their
// owners, only not on a signal.
class TemporaryRegistration {
public:
    TemporaryRegistration() = default;
    TemporaryRegistration(int folder, const std::string& name);
    ~TemporaryRegistration();
    TemporaryRegistration(TemporaryRegistration&& other) noexcept;
    TemporaryRegistration& operator=(TemporaryRegistration&& other) noexcept;
    TemporaryRegistration(const TemporaryRegistration&) = delete;
    TemporaryRegistration& operator=(const TemporaryRegistration&) = delete;

    static constexpr int kCapacity = 512;

private:
    void Release() noexcept;

    int slot_ = -1;
};

} // namespace morvex
