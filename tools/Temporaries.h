#pragma once

#include <string>

// Temporary files that a signal must not leave behind. A program that writes files
// through Replacement calls CleanUpTemporariesOnSignals() once at start.
namespace morvex {

// SIGINT, SIGTERM and SIGHUP remove every registered temporary file and then end
// the program as the signal would have (a signal the program was started with
// ignored stays ignored). SIGXFSZ is ignored, so that a file-size limit fails the
// write with EFBIG, which is reported like any other write error.
void CleanUpTemporariesOnSignals();

// Registers a temporary file for removal on a signal; the token unregisters it.
// Holds up to 64 names at once; more are still removed by their owners, only not
// on a signal.
class TemporaryRegistration {
public:
    TemporaryRegistration() = default;
    explicit TemporaryRegistration(const std::string& path);
    ~TemporaryRegistration();
    TemporaryRegistration(TemporaryRegistration&& other) noexcept;
    TemporaryRegistration& operator=(TemporaryRegistration&& other) noexcept;
    TemporaryRegistration(const TemporaryRegistration&) = delete;
    TemporaryRegistration& operator=(const TemporaryRegistration&) = delete;

private:
    void Release() noexcept;

    int slot_ = -1;
};

} // namespace morvex
