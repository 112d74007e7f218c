#include "Plausibility.h"

#include "LanguageModel.h"
#include "kernels/Characters.h"

#include <algorithm>
#include <array>
#include <cmath>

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

// Noise, bytes above 0x7F that are no text: how a pair with a character of one scores,
// and what it costs a text where one of its pairs is less likely than that (a table of
// letters, a word of another language, a typo): no more than noise twice over.
constexpr std::int32_t kNoisePair = -600;
constexpr std::int32_t kStray = -600;
constexpr int kLongestRun = 4;
// ASCII letters at random, as noise: how a pair of them scores, one in 40 (bench/detection:
// at one in 20, Croatian samples of 40 bytes are chosen right less often; at one in 70,
// byte soup is answered more often).
constexpr std::int32_t kAsciiNoise = -370;
// What a reading as any language but Czech and Slovak (the model's first) costs: their
// prior odds, e to 1 (bench/detection: Slovak samples of 40 bytes are read right 96.2 %
// of the time with it, 95.8 % without).
constexpr std::int32_t kOtherLanguage = 100;
// How many hundredths of the natural logarithm of the odds make a factor e of them in
// the certainty: the models' scores overstate the odds, as neighbouring pairs are not
// independent (bench/detection).
constexpr double kOddsScale = 300;

using Lanes = std::array<std::int32_t, kModelLanes>;

// How much more likely the ASCII letters of the words with a byte above 0x7F are in
// `language` than ASCII letters at random. In a text, the letters beyond ASCII stand in
// words of the language; among bytes that are no text they stand in nothing like one,
// which the few pairs of its high bytes cannot tell in a short window. Only those
// words count: a code or a name beside a word ("XQZ7;Žluťoučký") tells nothing about
// it. The same in every encoding: they all read ASCII alike.
std::int32_t AsciiInWords(std::span<const std::uint8_t> bytes, std::size_t language) {
    const SymbolTable& symbols = Symbols()[0];
    std::int32_t inWords = 0;
    std::int32_t word = 0; // the word so far
    bool wordHasHigh = false;
    std::size_t previous = kEdgeSymbol;
    bool previousHigh = false;
    for (const std::uint8_t byte : bytes) {
        if (byte >= 0x80) {
            wordHasHigh = true;
            previousHigh = true;
            continue;
        }
        const std::size_t symbol = symbols[byte];
        // Two word edges (spaces, digits, signs) tell nothing.
        if (!previousHigh && (symbol != kEdgeSymbol || previous != kEdgeSymbol)) {
            word +=
                kLetterPairScores[(previous * kLetterSymbols + symbol) * kModelLanes + language] -
                kAsciiNoise;
        }
        if (symbol == kEdgeSymbol) {
            inWords += wordHasHigh ? word : 0;
            word = 0;
            wordHasHigh = false;
        }
        previous = symbol;
        previousHigh = false;
    }
    return inWords + (wordHasHigh ? word : 0);
}

template <typename Each> void ForEachCandidate(Each each) {
    for (const EncodingInfo& info : DetectedEncodings()) {
        if (IsEightBit(info)) {
            each(info.encoding);
        }
    }
}

// The reading by the pairs with a character of a high byte alone.
Reading ReadHighPairs(std::span<const std::uint8_t> bytes, Encoding encoding) {
    const SymbolTable& symbols = Symbols()[static_cast<std::size_t>(encoding)];
    // Every language at once: the scores of a pair lie side by side. Only the pairs
    // with a character of a high byte are scored: the others read alike in every
    // encoding.
    Lanes high{};
    Lanes againstNoise{};
    std::size_t highPairs = 0;
    std::size_t previous = kEdgeSymbol;
    bool previousHigh = false;
    // A high byte that follows two of its own tells nothing more: no letter of these
    // languages stands three times in a row, and a line of dashes or of one byte
    // repeated is no text to read either way. Nor does one that follows four other high
    // bytes: no word of these languages holds five letters beyond ASCII in a row, and a
    // longer run is a list of letters, a frame of box drawing or another script.
    std::uint16_t lastTwo = 0;
    int run = 0;
    for (const std::uint8_t byte : bytes) {
        const bool isHigh = byte >= 0x80;
        const auto twice = static_cast<std::uint16_t>(byte << 8 | byte);
        run = isHigh ? run + 1 : 0;
        if (isHigh && (lastTwo == twice || run > kLongestRun)) {
            continue;
        }
        lastTwo = static_cast<std::uint16_t>(lastTwo << 8 | byte);
        const std::size_t symbol = symbols[byte];
        if (previousHigh || isHigh) {
            const std::int16_t* pair =
                &kLetterPairScores[(previous * kLetterSymbols + symbol) * kModelLanes];
            for (std::size_t language = 0; language < kModelLanes; ++language) {
                high[language] += pair[language];
                againstNoise[language] += std::max(pair[language] - kNoisePair, kStray);
            }
            ++highPairs;
        }
        previous = symbol;
        previousHigh = isHigh;
    }
    // The texts this program converts are Czech and Slovak far more often than any of
    // the other languages, which also gives a wrong reading more ways to look right.
    for (std::size_t language = 1; language < kLanguages; ++language) {
        high[language] -= kOtherLanguage;
        againstNoise[language] -= kOtherLanguage;
    }
    // The language is the one the encoding's characters read best in.
    std::size_t best = 0;
    for (std::size_t language = 1; language < kLanguages; ++language) {
        if (high[language] > high[best]) {
            best = language;
        }
    }
    return {high[best], againstNoise[best], highPairs, best};
}

// The reading with what the ASCII letters of the words with its high bytes tell,
// `inWords` that for each language. Words that read well add no certainty: only the
// letters beyond ASCII tell the encoding, and the scale of the odds is measured on them
// alone.
Reading ReadAmong(std::span<const std::uint8_t> bytes, Encoding encoding,
                  std::array<std::optional<std::int32_t>, kLanguages>& inWords) {
    Reading reading = ReadHighPairs(bytes, encoding);
    std::optional<std::int32_t>& words = inWords[reading.language];
    if (!words) {
        words = AsciiInWords(bytes, reading.language);
    }
    reading.againstNoise += std::min(0, *words);
    return reading;
}

} // namespace

bool ReadAlike(std::span<const std::uint8_t> bytes, Encoding one, Encoding other) {
    const CodePage& first = *Describe(one).codePage;
    const CodePage& second = *Describe(other).codePage;
    return std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t byte) {
        return CharacterOf(first, byte) == CharacterOf(second, byte);
    });
}

Reading ReadIn(std::span<const std::uint8_t> bytes, Encoding encoding) {
    std::array<std::optional<std::int32_t>, kLanguages> inWords;
    return ReadAmong(bytes, encoding, inWords);
}

Readings ReadInEach(std::span<const std::uint8_t> bytes, EncodingSet candidates) {
    Readings readings;
    std::array<std::optional<std::int32_t>, kLanguages> inWords;
    ForEachCandidate([&](Encoding encoding) {
        if ((candidates & EncodingBit(encoding)) != 0) {
            readings[static_cast<std::size_t>(encoding)] = ReadAmong(bytes, encoding, inWords);
        }
    });
    return readings;
}

int Confidence(std::span<const std::uint8_t> bytes, const Readings& readings, Encoding choice) {
    const Reading& chosen = *readings[static_cast<std::size_t>(choice)];
    if (chosen.highPairs == 0) {
        return 100; // plain ASCII reads alike in every encoding
    }
    // The lead over noise, and over the most plausible reading that gives another text.
    std::int64_t lead = chosen.againstNoise;
    if (lead < 0) {
        return 0;
    }
    ForEachCandidate([&](Encoding encoding) {
        const std::optional<Reading>& other = readings[static_cast<std::size_t>(encoding)];
        if (other && !ReadAlike(bytes, encoding, choice)) {
            lead = std::min(lead, chosen.highScore - other->highScore);
        }
    });
    const double odds = static_cast<double>(lead) / kOddsScale;
    // Rounded down: 100 only where the odds are beyond doubt.
    return static_cast<int>(std::floor(100 / (1 + std::exp(-std::clamp(odds, -50.0, 50.0)))));
}

int Confidence(std::span<const std::uint8_t> bytes, Encoding choice, EncodingSet candidates) {
    return Confidence(bytes, ReadInEach(bytes, candidates | EncodingBit(choice)), choice);
}

} // namespace morvex
