#pragma once

#include <cstddef>
#include <cstdint>

// The line-end kernels between Linux (LF) and Windows (CR LF) text, on spans.
namespace morvex {

// Every LF becomes CR LF, whatever stands before it; all other bytes are copied.
// `out` must hold 2 * n bytes; returns the bytes written.
std::size_t LinuxToWin(const std::uint8_t* in, std::size_t n, std::uint8_t* out);

// Every line of the text, each followed by exactly one LF: CR LF and LF end a line,
// a CR not followed by LF is dropped, a last line without an end gets one, and byte
// 26 (Ctrl-Z) ends the text at the start of a line or cuts off the rest of a line.
// The text may come in spans of any size.
class WinToLinux {
public:
    // `out` must hold n bytes; returns the bytes written.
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
