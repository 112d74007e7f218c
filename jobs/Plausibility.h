#pragma once

#include "kernels/Encodings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// How plausible a text is as Czech or Slovak, or as another language written in the
// same encodings, read in each of the six 8-bit encodings: the letter pairs of its
// decoding scored by the language models (LanguageModel.h).
namespace morvex {

// A set of encodings, by their place in kEncodings.
using EncodingSet = std::uint32_t;
inline constexpr EncodingSet kAnyEncoding = ~EncodingSet{0};
constexpr EncodingSet EncodingBit(Encoding encoding) {
    return EncodingSet{1} << static_cast<unsigned>(encoding);
}

// The bytes read in one encoding as text of the language they read best in, by the
// pairs of neighbouring characters with a character of a byte above 0x7F: what the
// encoding changes.
struct Reading {
    // The sum, over those pairs, of 100 times the natural logarithm of the chance of the
    // second after the first in that language. Higher is more plausible; only
    // differences between encodings mean anything.
    std::int64_t highScore = 0;
    // How much more likely those pairs are in the language than as noise, a pair that
    // is much less likely than noise counted as a stray one; less what the ASCII letters
    // of their words lose against letters at random.
    std::int64_t againstNoise = 0;
    std::size_t highPairs = 0;
    std::size_t language = 0; // in the order of kLanguages
};
Reading ReadIn(std::span<const std::uint8_t> bytes, Encoding encoding);

// The reading in each of the six 8-bit encodings among `candidates`, by place in
// kEncodings.
using Readings = std::array<std::optional<Reading>, kEncodings.size()>;
Readings ReadInEach(std::span<const std::uint8_t> bytes, EncodingSet candidates);

// True when the bytes read as the same characters in both 8-bit encodings: choosing
// either gives the right text.
bool ReadAlike(std::span<const std::uint8_t> bytes, Encoding one, Encoding other);

// How sure, in percent, that `bytes` read right in the 8-bit encoding `choice`: the odds
// of its reading against noise and against the most plausible reading of another of
// `candidates` that gives another text, scaled so that of the answers given with N or
// more, at least N % are right (bench/detection). 0 where the reading is less plausible
// than noise; 100 for plain ASCII.
int Confidence(std::span<const std::uint8_t> bytes, Encoding choice,
               EncodingSet candidates = kAnyEncoding);
// The same from the readings already made, the choice's among them.
int Confidence(std::span<const std::uint8_t> bytes, const Readings& readings, Encoding choice);

} // namespace morvex
