#include "Utf8Codec.h"

#include "tools/ByteMask.h"

#include <cstring>

namespace morvex {

using namespace bytemask;

Utf8Encoder::Utf8Encoder(const LetterTable& source) {
    for (std::size_t b = 0; b < 256; ++b) {
        forms_[b] = {static_cast<std::uint8_t>(b), 0};
        lengths_[b] = 1;
    }
    for (std::size_t p = 0; p < kLetterCount; ++p) {
        forms_[source[p]] = {static_cast<std::uint8_t>(Utf8Pairs[p] >> 8),
                             static_cast<std::uint8_t>(Utf8Pairs[p])};
        lengths_[source[p]] = 2;
    }
}

std::uint8_t* Utf8Encoder::EncodeByte(std::uint8_t byte, std::uint8_t* out) const {
    std::memcpy(out, forms_[byte].data(), 2);
    return out + lengths_[byte];
}

std::size_t Utf8Encoder::Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) const {
    std::uint8_t* o = out;
    std::size_t i = 0;
    for (; i + kWindow + kSlack <= n; i += kWindow) {
        const std::uint8_t* window = in + i;
        std::size_t from = 0;
        for (std::uint64_t mask = High(window); mask != 0; mask &= mask - 1) {
            std::size_t k = LowestBit(mask);
            o = CopyShort(o, window + from, k - from);
            o = EncodeByte(window[k], o);
            from = k + 1;
        }
        o = CopyShort(o, window + from, kWindow - from);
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
        letters_[static_cast<std::size_t>(lead - kFirstLead) << 8 | second] = target[p];
    }
}

std::size_t Utf8Decoder::Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    std::uint8_t* o = out;
    std::size_t i = 0;
    if (held_ >= 0 && n > 0) {
        auto lead = static_cast<std::uint8_t>(held_);
        held_ = -1;
        // The held byte was the input before in[0]: a pair takes in[0] along.
        i = DecodeLead(lead, in[0], o) - 1;
    }
    // Windows with input to spare, so a lead byte's next byte is always at hand.
    while (i + kWindow + kSlack <= n) {
        const std::uint8_t* window = in + i;
        std::size_t from = 0;
        for (std::uint64_t mask = InRange(window, kFirstLead, kLeadCount); mask != 0;
             mask &= mask - 1) {
            std::size_t k = LowestBit(mask);
            // A pair's second byte is never a lead byte, so no set bit lies before `from`.
            o = CopyShort(o, window + from, k - from);
            from = k + DecodeLead(window[k], window[k + 1], o);
        }
        if (from < kWindow) {
            o = CopyShort(o, window + from, kWindow - from);
            from = kWindow;
        }
        i += from;
    }
    while (i < n) {
        if (static_cast<std::uint8_t>(in[i] - kFirstLead) >= kLeadCount) {
            *o++ = in[i++];
        } else if (i + 1 == n) {
            held_ = in[i++]; // what follows it comes with the next span, if any
        } else {
            i += DecodeLead(in[i], in[i + 1], o);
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
