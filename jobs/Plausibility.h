#pragma once

#include "kernels/Encodings.h"

#include <cstdint>
#include <span>

// How plausible a text is as Czech or Slovak, read in each of the six 8-bit encodings:
// the letter pairs of its decoding scored by the language model (LanguageModel.h).
// Detection turns to it where the counts of typical bytes cannot choose well.
namespace morvex {

// The sum, over the neighbouring characters of `bytes` read in `encoding`, of 100 times
// the natural logarithm of the chance of the second after the first. Higher is more
// plausible; only differences between encodings mean anything.
std::int64_t Plausibility(std::span<const std::uint8_t> bytes, Encoding encoding);

struct Plausible {
    Encoding encoding;
    std::int64_t lead; // over the next most plausible encoding, as Plausibility counts
};

// The most plausible of the six 8-bit encodings that detection tells apart (the
// earlier in detection's order on a tie).
Plausible MostPlausible(std::span<const std::uint8_t> bytes);

// True when more than half of the bytes above 0x7F read in `encoding` as letters or
// punctuation of Czech and Slovak.
bool ReadsAsCzechOrSlovak(std::span<const std::uint8_t> bytes, Encoding encoding);

// How sure, in percent, that `bytes` read right in `choice`: the model's odds between it
// and the most plausible 8-bit encoding that reads them otherwise, 50 at a tie, 100
// where every encoding reads them alike.
int Confidence(std::span<const std::uint8_t> bytes, Encoding choice);

} // namespace morvex
