#include "Plausibility.h"

#include "LanguageModel.h"
#include "kernels/Characters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace morvex {

namespace {

using SymbolTable = std::array<std::uint8_t, 256>;

// The letter symbol of every byte of every 8-bit encoding; a byte an encoding leaves
// undefined is foreign.
const std::array<SymbolTable, kEncodings.size()>& Symbols() {
    static const std::array<SymbolTable, kEncodings.size()> tables = [] {
        std::array<SymbolTable, kEncodings.size()> all{};
        for (const EncodingInfo& info : kEncodings) {
            if (info.codePage == nullptr) {
                continue;
            }
            for (unsigned byte = 0; byte < 256; ++byte) {
                all[static_cast<std::size_t>(info.encoding)][byte] = static_cast<std::uint8_t>(
                    LetterSymbol(CharacterOf(*info.codePage, static_cast<std::uint8_t>(byte))));
            }
        }
        return all;
    }();
    return tables;
}

template <typename Each> void ForEachCandidate(Each each) {
    for (const EncodingInfo& info : DetectedEncodings()) {
        if (IsEightBit(info)) {
            each(info.encoding);
        }
    }
}

// True when the bytes read as the same characters in both encodings: choosing either
// gives the right text.
bool ReadAlike(std::span<const std::uint8_t> bytes, Encoding one, Encoding other) {
    const CodePage& first = *Describe(one).codePage;
    const CodePage& second = *Describe(other).codePage;
    return std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t byte) {
        return CharacterOf(first, byte) == CharacterOf(second, byte);
    });
}

} // namespace

std::int64_t Plausibility(std::span<const std::uint8_t> bytes, Encoding encoding) {
    const SymbolTable& symbols = Symbols()[static_cast<std::size_t>(encoding)];
    std::int64_t score = 0;
    int previous = kEdgeSymbol;
    for (const std::uint8_t byte : bytes) {
        const int symbol = symbols[byte];
        score += kLetterPairScores[static_cast<std::size_t>(previous) * kLetterSymbols + symbol];
        previous = symbol;
    }
    return score;
}

Plausible MostPlausible(std::span<const std::uint8_t> bytes) {
    std::optional<Encoding> best;
    std::int64_t bestScore = std::numeric_limits<std::int64_t>::min();
    std::int64_t secondScore = std::numeric_limits<std::int64_t>::min();
    ForEachCandidate([&](Encoding encoding) {
        const std::int64_t score = Plausibility(bytes, encoding);
        if (!best || score > bestScore) {
            secondScore = bestScore;
            bestScore = score;
            best = encoding;
        } else if (score > secondScore) {
            secondScore = score;
        }
    });
    return {*best, bestScore - secondScore};
}

bool ReadsAsCzechOrSlovak(std::span<const std::uint8_t> bytes, Encoding encoding) {
    const SymbolTable& symbols = Symbols()[static_cast<std::size_t>(encoding)];
    std::size_t high = 0;
    std::size_t foreign = 0;
    for (const std::uint8_t byte : bytes) {
        if (byte >= 0x80) {
            ++high;
            foreign += symbols[byte] == kForeignSymbol ? 1 : 0;
        }
    }
    return 2 * foreign < high;
}

int Confidence(std::span<const std::uint8_t> bytes, Encoding choice) {
    const std::int64_t chosen = Plausibility(bytes, choice);
    std::int64_t other = std::numeric_limits<std::int64_t>::min();
    ForEachCandidate([&](Encoding encoding) {
        if (!ReadAlike(bytes, encoding, choice)) {
            other = std::max(other, Plausibility(bytes, encoding));
        }
    });
    if (other == std::numeric_limits<std::int64_t>::min()) {
        return 100; // every encoding reads the bytes alike
    }
    const double odds = static_cast<double>(chosen - other) / 100; // natural log of the odds
    return static_cast<int>(std::lround(100 / (1 + std::exp(-std::clamp(odds, -50.0, 50.0)))));
}

} // namespace morvex
