// Reads the words of each language, one a line in UTF-8, and writes the language
// models as a C++ header: for each pair of letter symbols (jobs/LetterSymbols.h) and
// each language, 100 times the natural logarithm of the chance that the second follows
// the first, the edge of a word before its first letter and after its last. Built and
// run by scripts/generate-language-model.

#include "jobs/LetterSymbols.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The characters of a line of UTF-8; a byte that starts no character is foreign.
template <typename Each> void ForEachCharacter(const std::string& line, Each each) {
    for (std::size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t c = length == 1 ? lead : lead & (0x3Fu >> (length - 1));
        for (std::size_t k = 1; k < length && i + k < line.size(); ++k) {
            c = c << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3Fu);
        }
        each(lead >= 0x80 && lead < 0xC0 ? char32_t{0xFFFD} : c);
        i += length;
    }
}

} // namespace

namespace {

using Scores = std::array<std::array<long, morvex::kLetterSymbols>, morvex::kLetterSymbols>;

// The model of one language from its words, read from `words`.
Scores CountPairs(std::istream& words) {
    using morvex::kLetterSymbols;
    std::array<std::array<double, kLetterSymbols>, kLetterSymbols> counts{};
    std::string line;
    while (std::getline(words, line)) {
        int previous = morvex::kEdgeSymbol;
        ForEachCharacter(line, [&](char32_t c) {
            const int symbol = morvex::LetterSymbol(c);
            counts[previous][symbol] += 1;
            previous = symbol;
        });
        counts[previous][morvex::kEdgeSymbol] += 1;
    }
    // A pair never seen is rare, not impossible: each row is mixed with how often its
    // second symbol comes at all, worth kPrior pairs. A letter the language does not
    // use is then as unlikely after any symbol, itself too. A foreign character, which
    // no word holds, costs more than any letter could: each pair with one scores twice
    // the least likely pair of letters.
    constexpr double kPrior = 0.5 * kLetterSymbols;
    std::array<double, kLetterSymbols> alone{};
    double all = 0;
    for (int a = 0; a < kLetterSymbols; ++a) {
        for (int b = 0; b < kLetterSymbols; ++b) {
            alone[b] += counts[a][b];
            all += counts[a][b];
        }
    }
    Scores scores{};
    long least = 0;
    for (int a = 0; a < kLetterSymbols; ++a) {
        double total = 0;
        for (int b = 0; b < kLetterSymbols; ++b) {
            total += counts[a][b];
        }
        for (int b = 0; b < kLetterSymbols; ++b) {
            const double prior = (alone[b] + 0.5) / (all + 0.5 * kLetterSymbols);
            scores[a][b] =
                std::lround(100 * std::log((counts[a][b] + kPrior * prior) / (total + kPrior)));
            if (a < morvex::kEdgeSymbol && b < morvex::kEdgeSymbol) {
                least = std::min(least, scores[a][b]);
            }
        }
    }
    // Punctuation beyond ASCII, which word lists lack: beside a space or a letter on the
    // side it may touch, as likely as one of three; touching a letter on another side,
    // as one of 20,000 (most likely a letter read in the wrong encoding). Guillemets
    // open and close either way round: beside a letter on either side, one of 2,000. So
    // is such punctuation touching another ("…“"): a run of it is no text.
    const long near = std::lround(100 * std::log(1.0 / 3));
    const long far = std::lround(100 * std::log(1.0 / 20000));
    const long either = std::lround(100 * std::log(1.0 / 2000));
    const auto punctuation = [](int symbol) {
        return symbol >= morvex::kOpeningSymbol && symbol <= morvex::kStandaloneSymbol;
    };
    for (int other = 0; other < kLetterSymbols; ++other) {
        const bool letter = other < morvex::kEdgeSymbol;
        scores[other][morvex::kOpeningSymbol] = letter ? far : near; // a letter before it
        scores[morvex::kOpeningSymbol][other] = near;                // before a letter
        scores[other][morvex::kClosingSymbol] = near;                // after a letter
        scores[morvex::kClosingSymbol][other] = letter ? far : near; // a letter after it
        scores[other][morvex::kEitherSideSymbol] = letter ? either : near;
        scores[morvex::kEitherSideSymbol][other] = letter ? either : near;
        scores[other][morvex::kStandaloneSymbol] = letter ? far : near;
        scores[morvex::kStandaloneSymbol][other] = letter ? far : near;
    }
    for (int one = 0; one < kLetterSymbols; ++one) {
        for (int other = 0; other < kLetterSymbols; ++other) {
            if (punctuation(one) && punctuation(other)) {
                scores[one][other] = either;
            }
        }
    }
    for (int other = 0; other < kLetterSymbols; ++other) {
        scores[other][morvex::kForeignSymbol] = 2 * least;
        scores[morvex::kForeignSymbol][other] = 2 * least;
    }
    return scores;
}

} // namespace

// count-letter-pairs DESCRIPTION LANGUAGES WORDS...: a file of words for each language,
// in the order LANGUAGES names them.
int main(int argc, char** argv) {
    std::vector<Scores> languages;
    for (int i = 3; i < argc; ++i) {
        std::ifstream words(argv[i]);
        languages.push_back(CountPairs(words));
    }
    std::printf("// Generated by scripts/generate-language-model from %s: do not edit.\n"
                "#pragma once\n\n#include \"LetterSymbols.h\"\n\n#include <array>\n"
                "#include <cstdint>\n\nnamespace morvex {\n\n"
                "// The languages of the model, in the order of its scores: %s.\n"
                "inline constexpr std::size_t kLanguages = %zu;\n"
                "// The scores of a pair for every language lie side by side, padded with 0 to a\n"
                "// power of two: adding them all at once is one or two vector instructions.\n"
                "inline constexpr std::size_t kModelLanes = %zu;\n"
                "inline constexpr std::size_t kModelScores = kModelLanes * kLetterPairs;\n\n"
                "// 100 times the natural logarithm of the chance that symbol b follows symbol a\n"
                "// in a word of each language, at [(a * kLetterSymbols + b) * kModelLanes +\n"
                "// language].\n"
                "inline constexpr std::array<std::int16_t, kModelScores> kLetterPairScores = {\n",
                argc > 1 ? argv[1] : "word lists", argc > 2 ? argv[2] : "", languages.size(),
                std::bit_ceil(languages.size()));
    for (int a = 0; a < morvex::kLetterSymbols; ++a) {
        for (int b = 0; b < morvex::kLetterSymbols; ++b) {
            for (const Scores& scores : languages) {
                std::printf(" %ld,", scores[a][b]);
            }
            for (std::size_t pad = languages.size(); pad < std::bit_ceil(languages.size()); ++pad) {
                std::printf(" 0,");
            }
            std::printf("\n");
        }
    }
    std::printf("};\n\n} // namespace morvex\n");
}
