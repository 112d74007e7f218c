#include "LineEnds.h"

#include "ByteMask.h"
#include "KernelSteps.h"

#include <cstring>

namespace morvex {

namespace {

constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kEndOfText = 26;

} // namespace

std::size_t LinuxToWin(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                       std::uint8_t before) {
    using namespace bytemask;
    std::uint8_t* o = out;
    std::size_t i = 0;
    for (; i + kWindow + kSlack <= n; i += kWindow) {
        const std::uint8_t* window = in + i;
        std::size_t from = 0;
        for (std::uint64_t mask = Equal(window, kLf); mask != 0; mask &= mask - 1) {
            const std::size_t k = LowestBit(mask);
            const std::uint8_t previous = i + k > 0 ? in[i + k - 1] : before;
            if (previous == kCr) {
                continue; // a CR LF already: copied as it is
            }
            o = CopyShort(o, window + from, k - from);
            *o++ = kCr;
            *o++ = kLf;
            from = k + 1;
        }
        o = CopyShort(o, window + from, kWindow - from);
    }
    for (; i < n; ++i) {
        const std::uint8_t previous = i > 0 ? in[i - 1] : before;
        if (in[i] == kLf && previous != kCr) {
            *o++ = kCr;
        }
        *o++ = in[i];
    }
    return static_cast<std::size_t>(o - out);
}

std::size_t WinToLinux::Convert(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    using namespace bytemask;
    if (n == 0) {
        return 0;
    }
    std::uint8_t* o = out;
    // The byte held from the last span: a CR that an LF now follows goes; anything
    // else held is text after all.
    if (held_ != 0 && !(held_ == kCr && in[0] == kLf)) {
        *o++ = held_;
    }
    held_ = 0;
    // The last byte waits for the next span when it is a CR or a byte 26.
    if (in[n - 1] == kCr || in[n - 1] == kEndOfText) {
        held_ = in[--n];
    }
    std::size_t i = 0;
    if (const auto step = StepsOf(path_).crLfToLf) {
        i = step(in, n, o);
    }
    for (; i + kWindow + kSlack <= n; i += kWindow) {
        const std::uint8_t* window = in + i;
        std::size_t from = 0;
        // window[kWindow] is still within the span: the byte after the window's last.
        for (std::uint64_t mask = Equal(window, kCr); mask != 0; mask &= mask - 1) {
            const std::size_t k = LowestBit(mask);
            if (window[k + 1] == kLf) {
                o = CopyShort(o, window + from, k - from);
                from = k + 1;
            }
        }
        o = CopyShort(o, window + from, kWindow - from);
    }
    for (; i < n; ++i) {
        if (in[i] == kCr && (i + 1 < n ? in[i + 1] : held_) == kLf) {
            continue;
        }
        *o++ = in[i];
    }
    if (o != out) {
        lineOpen_ = o[-1] != kLf;
    }
    return static_cast<std::size_t>(o - out);
}

std::size_t WinToLinux::Finish(std::uint8_t* out) {
    std::uint8_t* o = out;
    if (held_ == kCr) {
        // A CR that ends the text stays, and ends its line as an old Mac's does: an LF
        // after it would make a CR LF, which a second run would change again.
        *o++ = kCr;
        lineOpen_ = false;
    }
    held_ = 0; // a byte 26 that ends the text is the DOS end mark: dropped
    if (lineOpen_) {
        *o++ = kLf;
        lineOpen_ = false;
    }
    return static_cast<std::size_t>(o - out);
}

std::size_t LineEndsTo::Convert(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    if (n == 0) {
        return 0;
    }
    std::uint8_t* o = out;
    std::size_t i = 0;
    if (afterCr_) {
        // The CR that ended the last span was written as a whole line end already:
        // an LF here is its second half; anything else made it a CR on its own.
        if (in[0] == kLf) {
            i = 1;
        } else if (to_ == LineEnd::CrLf) {
            changed_ = true;
        }
        afterCr_ = false;
    }
    const auto* cr = static_cast<const std::uint8_t*>(std::memchr(in + i, kCr, n - i));
    const std::uint8_t* lf = nullptr;
    if (to_ == LineEnd::CrLf) {
        lf = static_cast<const std::uint8_t*>(std::memchr(in + i, kLf, n - i));
    }
    const std::uint8_t* end = in + n;
    while (i < n) {
        // The next line end: into LF only a CR changes anything.
        const std::uint8_t* next = cr ? cr : end;
        if (lf && lf < next) {
            next = lf;
        }
        const auto k = static_cast<std::size_t>(next - in);
        std::memcpy(o, in + i, k - i);
        o += k - i;
        if (k == n) {
            break;
        }
        if (to_ == LineEnd::CrLf) {
            *o++ = kCr;
        }
        *o++ = kLf;
        i = k + 1;
        if (in[k] == kCr) {
            // Into LF every CR is a change; into CR LF only one on its own.
            changed_ = changed_ || to_ == LineEnd::Lf;
            if (i == n) {
                afterCr_ = true;
            } else if (in[i] == kLf) {
                ++i; // the LF of a CR LF
            } else {
                changed_ = true;
            }
        } else {
            changed_ = true; // an LF on its own, into CR LF
        }
        if (cr && cr < in + i) {
            cr = static_cast<const std::uint8_t*>(std::memchr(in + i, kCr, n - i));
        }
        if (lf && lf < in + i) {
            lf = static_cast<const std::uint8_t*>(std::memchr(in + i, kLf, n - i));
        }
    }
    return static_cast<std::size_t>(o - out);
}

void LineEndsTo::Finish() {
    // A CR that ended the text is one on its own (into LF it counted already).
    if (afterCr_ && to_ == LineEnd::CrLf) {
        changed_ = true;
    }
    afterCr_ = false;
}

} // namespace morvex
