#pragma once

#include "Replacement.h"
#include <cstddef>
#include <cstdint>
#include <string>

// Line-end conversion between Linux (LF) and Windows (CR LF) text files. Both file
// operations write the target whole or not at all (an existing one keeps its owner
// and mode), refuse a target that is the source itself before anything is written,
// and throw FileError on I/O failure.
namespace morvex {

// The target a line-end command writes when none is given: the source's name with
// "_" appended after the extension.
std::string DefaultLineEndTarget(const std::string& source);

// Every LF becomes CR LF, whatever stands before it; all other bytes are copied.
WriteOutcome LinuxToWinFile(const std::string& source, const std::string& target);

// Every line of the source, each followed by exactly one LF: CR LF and LF end a line,
// a CR not followed by LF is dropped, a last line without an end gets one, and byte
// 26 (Ctrl-Z) ends the text at the start of a line or cuts off the rest of a line.
WriteOutcome WinToLinuxFile(const std::string& source, const std::string& target);

// The span kernels the two file operations stream through. `out` must hold 2 * n
// bytes for LinuxToWin and n bytes for WinToLinux::Convert; each returns the bytes
// written.
std::size_t LinuxToWin(const std::uint8_t* in, std::size_t n, std::uint8_t* out);

class WinToLinux {
public:
    std::size_t Convert(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
    // Ends the text: writes the LF of a last line without one (at most 1 byte).
    std::size_t Finish(std::uint8_t* out);

private:
    std::size_t ConvertSpecial(std::uint8_t byte, std::uint8_t* out);

    bool lineOpen_ = false; // a line has begun and not yet ended
    bool skipping_ = false; // dropping the rest of a line cut off by byte 26
    bool ended_ = false;    // the text has ended at byte 26
};

} // namespace morvex
