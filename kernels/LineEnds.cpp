#include "LineEnds.h"

#include "ByteMask.h"

namespace morvex {

namespace {

constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kEndOfText = 26;

} // namespace

std::size_t LinuxToWin(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    using namespace bytemask;
    std::uint8_t* o = out;
    std::size_t i = 0;
    for (; i + kWindow + kSlack <= n; i += kWindow) {
        const std::uint8_t* window = in + i;
        std::size_t from = 0;
        for (std::uint64_t mask = Equal(window, kLf); mask != 0; mask &= mask - 1) {
            std::size_t k = LowestBit(mask);
            o = CopyShort(o, window + from, k - from);
            *o++ = kCr;
            *o++ = kLf;
            from = k + 1;
        }
        o = CopyShort(o, window + from, kWindow - from);
    }
    for (; i < n; ++i) {
        if (in[i] == kLf) {
            *o++ = kCr;
        }
        *o++ = in[i];
    }
    return static_cast<std::size_t>(o - out);
}

std::size_t WinToLinux::ConvertSpecial(std::uint8_t byte, std::uint8_t* out) {
    if (byte == kCr) {
        lineOpen_ = true;
        return 0;
    }
    // Byte 26: at the start of a line it ends the text; inside a line it ends the line.
    if (!lineOpen_) {
        ended_ = true;
        return 0;
    }
    lineOpen_ = false;
    skipping_ = true;
    *out = kLf;
    return 1;
}

std::size_t WinToLinux::Convert(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    using namespace bytemask;
    std::uint8_t* o = out;
    std::size_t i = 0;
    while (i < n && !ended_) {
        if (skipping_) {
            // Drop up to and including the next LF; a second byte 26 ends the text.
            for (; i < n && skipping_; ++i) {
                if (in[i] == kLf) {
                    skipping_ = false;
                } else if (in[i] == kEndOfText) {
                    ended_ = true;
                    return static_cast<std::size_t>(o - out);
                }
            }
            continue;
        }
        if (i + kWindow + kSlack <= n) {
            const std::uint8_t* window = in + i;
            std::size_t from = 0;
            for (std::uint64_t mask = Equal(window, kCr, kEndOfText); mask != 0 && !skipping_;
                 mask &= mask - 1) {
                std::size_t k = LowestBit(mask);
                if (k > from) {
                    o = CopyShort(o, window + from, k - from);
                    lineOpen_ = window[k - 1] != kLf;
                }
                o += ConvertSpecial(window[k], o);
                from = k + 1;
                if (ended_) {
                    return static_cast<std::size_t>(o - out);
                }
            }
            if (!skipping_ && from < kWindow) {
                o = CopyShort(o, window + from, kWindow - from);
                lineOpen_ = window[kWindow - 1] != kLf;
                from = kWindow;
            }
            i += from;
            continue;
        }
        std::uint8_t byte = in[i++];
        if (byte == kCr || byte == kEndOfText) {
            o += ConvertSpecial(byte, o);
        } else {
            *o++ = byte;
            lineOpen_ = byte != kLf;
        }
    }
    return static_cast<std::size_t>(o - out);
}

std::size_t WinToLinux::Finish(std::uint8_t* out) {
    if (lineOpen_ && !ended_ && !skipping_) {
        lineOpen_ = false;
        *out = kLf;
        return 1;
    }
    return 0;
}

} // namespace morvex
