#include "Utf8Codec.h"

#include "tools/ByteMask.h"

namespace morvex {

using namespace bytemask;

Utf8Encoder::Utf8Encoder(const LetterTable& source) {
    for (std::size_t p = 0; p < kLetterCount; ++p) {
        pairs_[source[p]] = Utf8Pairs[p];
    }
}

std::uint8_t* Utf8Encoder::EncodeByte(std::uint8_t byte, std::uint8_t* out) const {
    std::uint16_t pair = pairs_[byte];
    if (pair == 0) {
        *out = byte;
        return out + 1;
    }
    out[0] = static_cast<std::uint8_t>(pair >> 8);
    out[1] = static_cast<std::uint8_t>(pair);
    return out + 2;
}

std::size_t Utf8Encoder::Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) const {
    std::uint8_t* o = out;
    std::size_t i = 0;
    for (; i + kWindow <= n; i += kWindow) {
        const std::uint8_t* window = in + i;
        std::size_t from = 0;
        for (std::uint64_t mask = High(window); mask != 0; mask &= mask - 1) {
            std::size_t k = LowestBit(mask);
            o = CopyWithinWindow(o, window, from, k);
            o = EncodeByte(window[k], o);
            from = k + 1;
        }
        o = CopyWithinWindow(o, window, from, kWindow);
    }
    for (; i < n; ++i) {
        o = EncodeByte(in[i], o);
    }
    return static_cast<std::size_t>(o - out);
}

Utf8Decoder::Utf8Decoder(const LetterTable& target) {
    for (std::size_t p = 0; p < kLetterCount; ++p) {
        auto lead = static_cast<std::uint8_t>(Utf8Pairs[p] >> 8);
        auto second = static_cast<std::uint8_t>(Utf8Pairs[p]);
        letters_[(lead - kFirstLead) * 64 + (second - 0x80)] = target[p];
    }
}

std::size_t Utf8Decoder::Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    std::uint8_t* o = out;
    std::size_t i = 0;
    if (held_ >= 0 && n > 0) {
        auto lead = static_cast<std::uint8_t>(held_);
        held_ = -1;
        if (std::uint8_t letter = LetterOf(lead, in[0]); letter != 0) {
            *o++ = letter;
            i = 1;
        } else {
            *o++ = lead;
        }
    }
    // Handles the lead byte at in[at]: a letter's pair becomes the letter, a lead byte
    // that ends the span is held back, anything else is copied. Returns where to go on.
    auto lead = [&](std::size_t at) -> std::size_t {
        if (at + 1 == n) {
            held_ = in[at];
            return n;
        }
        if (std::uint8_t letter = LetterOf(in[at], in[at + 1]); letter != 0) {
            *o++ = letter;
            return at + 2;
        }
        *o++ = in[at];
        return at + 1;
    };
    while (i + kWindow <= n) {
        const std::uint8_t* window = in + i;
        std::size_t from = 0;
        for (std::uint64_t mask = InRange(window, kFirstLead, kLeadCount); mask != 0;
             mask &= mask - 1) {
            std::size_t k = LowestBit(mask);
            // A pair's second byte is never a lead byte, so no set bit lies before `from`.
            o = CopyWithinWindow(o, window, from, k);
            from = lead(i + k) - i;
        }
        if (from < kWindow) {
            o = CopyWithinWindow(o, window, from, kWindow);
            from = kWindow;
        }
        i += from;
    }
    while (i < n) {
        if (static_cast<std::uint8_t>(in[i] - kFirstLead) < kLeadCount) {
            i = lead(i);
        } else {
            *o++ = in[i++];
        }
    }
    return static_cast<std::size_t>(o - out);
}

std::size_t Utf8Decoder::Finish(std::uint8_t* out) {
    if (held_ < 0) {
        return 0;
    }
    *out = static_cast<std::uint8_t>(held_);
    held_ = -1;
    return 1;
}

} // namespace morvex
