#pragma once

#include "KernelPath.h"

#include <cstddef>
#include <cstdint>

// The line-end kernels between Linux (LF) and Windows (CR LF) text, on spans.
namespace morvex {

// Every LF that does not follow a CR becomes CR LF; a CR LF already there and every
// other byte are copied, so running it twice changes nothing. `before` is the byte in
// front of `in` (the last of the previous span; 0 at the start of a text). `out` must
// hold 2 * n bytes; returns the bytes written.
std::size_t LinuxToWin(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                       std::uint8_t before = 0);

// CR LF becomes LF; everything else is copied: a CR on its own (an old Mac text) and
// byte 26 inside the text stay. Byte 26 as the very last byte of the text (the DOS
// end mark) is dropped, and a last line without an LF gets one, unless a lone CR ends
// it: a second run changes nothing. The text may come in spans of any size.
class WinToLinux {
public:
    // The kernel path it takes: the active one unless a test or benchmark says.
    void UsePath(KernelPath path) { path_ = path; }
    // `out` must hold n + 1 bytes; returns the bytes written.
    std::size_t Convert(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
    // Ends the text: a CR held back, and the LF of a last line without one (at most
    // 2 bytes).
    std::size_t Finish(std::uint8_t* out);

private:
    // A last byte of a span that the next span decides on: a CR (dropped when an LF
    // follows) or a byte 26 (dropped when nothing follows); 0 for none.
    std::uint8_t held_ = 0;
    bool lineOpen_ = false; // the last byte written was not an LF
    KernelPath path_ = ActiveKernelPath();
};

// The line end a text is given by --eol.
enum class LineEnd { Lf, CrLf };

// Every line end becomes `to`: a CR LF, an LF and a CR on its own (an old Mac text)
// alike, each one line end. A line end that is `to` already, and every other byte,
// is copied, so running it twice changes nothing. The text may come in spans of any
// size.
class LineEndsTo {
public:
    explicit LineEndsTo(LineEnd to) : to_(to) {}
    // `out` must hold 2 * n bytes (n for LF); returns the bytes written.
    std::size_t Convert(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
    // Ends the text. Nothing is held back: a CR that ends a span is written at once.
    void Finish();
    // After Finish: some line end was not `to` already.
    bool Changed() const { return changed_; }

private:
    LineEnd to_;
    bool afterCr_ = false; // the last byte of the previous span was a CR
    bool changed_ = false;
};

} // namespace morvex
