#pragma once

#include "LetterTables.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Span kernels between UTF-8 and a single-byte encoding. Only the 40 letters are
// rewritten; every other byte, valid UTF-8 or not, is copied unchanged.
namespace morvex {

class Utf8Encoder {
public:
    explicit Utf8Encoder(const LetterTable& source);

    // Writes the encoding of in[0, n) to `out`, which must hold 2 * n bytes, and
    // returns the bytes written.
    std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) const;

private:
    std::uint8_t* EncodeByte(std::uint8_t byte, std::uint8_t* out) const;

    std::array<std::uint16_t, 256> pairs_{}; // the letter's UTF-8 pair, 0 for a non-letter
};

// Decodes a stream given in spans of any size: a letter's pair split between two
// spans decodes as it would inside one, so a lead byte at the end of a span is held
// back until the next span (or Finish) shows what follows it.
class Utf8Decoder {
public:
    explicit Utf8Decoder(const LetterTable& target);

    // `out` must hold n + 1 bytes. Returns the bytes written.
    std::size_t Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
    // Writes a lead byte still held back (at most 1 byte) and returns the bytes written.
    std::size_t Finish(std::uint8_t* out);

private:
    // The target's code of the letter whose pair is (lead, second), or 0.
    std::uint8_t LetterOf(std::uint8_t lead, std::uint8_t second) const {
        return second >= 0x80 && second < 0xC0 ? letters_[(lead - kFirstLead) * 64 + (second - 0x80)]
                                                : 0;
    }

    static constexpr std::uint8_t kFirstLead = 0xC3; // all 40 pairs lead with C3, C4 or C5
    static constexpr std::uint8_t kLeadCount = 3;

    std::array<std::uint8_t, kLeadCount * 64> letters_{};
    int held_ = -1; // a lead byte from the end of the previous span, or -1
};

} // namespace morvex
