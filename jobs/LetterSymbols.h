#pragma once

#include <array>
#include <cstddef>

// The characters of a text as the language model of Czech and Slovak tells them apart:
// each letter of the two languages (the 26 of ASCII and the 20 accented ones, either
// case), the edge of a word (a space, a digit, ASCII punctuation), punctuation beyond
// ASCII by the side of a word it may touch (which a wrong reading of letters often
// gives, inside a word), and everything else as foreign (a letter of another language,
// a box drawing, a control).
namespace morvex {

inline constexpr std::array<char32_t, 20> kAccentedLower = {
    U'á', U'ä', U'č', U'ď', U'é', U'ě', U'í', U'ĺ', U'ľ', U'ň',
    U'ó', U'ô', U'ŕ', U'ř', U'š', U'ť', U'ú', U'ů', U'ý', U'ž'};
inline constexpr std::array<char32_t, 20> kAccentedUpper = {
    U'Á', U'Ä', U'Č', U'Ď', U'É', U'Ě', U'Í', U'Ĺ', U'Ľ', U'Ň',
    U'Ó', U'Ô', U'Ŕ', U'Ř', U'Š', U'Ť', U'Ú', U'Ů', U'Ý', U'Ž'};
// Punctuation and signs beyond ASCII that Czech and Slovak texts use, by the side of a
// word they may touch: opening quotation marks before a letter, closing ones and the
// ellipsis after it, guillemets on either side, the rest (dashes, the no-break space,
// signs) between spaces. Touching a letter on another side, they are most likely
// letters read in the wrong encoding.
inline constexpr std::array<char32_t, 2> kOpening = {U'„', U'‚'};
inline constexpr std::array<char32_t, 5> kClosing = {U'“', U'‘', U'”', U'’', U'…'};
inline constexpr std::array<char32_t, 2> kEitherSide = {U'«', U'»'};
inline constexpr std::array<char32_t, 14> kStandalone = {
    U'–', U'—', U'\u00A0', U'§', U'°', U'€', U'‰', U'•', U'×', U'÷', U'±', U'©', U'®', U'™'};

inline constexpr int kAsciiLetters = 26;
inline constexpr int kEdgeSymbol = kAsciiLetters + static_cast<int>(kAccentedLower.size());
inline constexpr int kOpeningSymbol = kEdgeSymbol + 1;
inline constexpr int kClosingSymbol = kOpeningSymbol + 1;
inline constexpr int kEitherSideSymbol = kClosingSymbol + 1;
inline constexpr int kStandaloneSymbol = kEitherSideSymbol + 1;
inline constexpr int kForeignSymbol = kStandaloneSymbol + 1;
inline constexpr int kLetterSymbols = kForeignSymbol + 1;
inline constexpr std::size_t kLetterPairs = std::size_t{kLetterSymbols} * kLetterSymbols;

constexpr int LetterSymbol(char32_t c) {
    if (c >= U'A' && c <= U'Z') {
        return static_cast<int>(c - U'A');
    }
    if (c >= U'a' && c <= U'z') {
        return static_cast<int>(c - U'a');
    }
    if ((c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') || (c >= 0x7F && c < 0xA0)) {
        return kForeignSymbol; // a control character is no text
    }
    if (c < 0x80) {
        return kEdgeSymbol;
    }
    for (std::size_t i = 0; i < kAccentedLower.size(); ++i) {
        if (c == kAccentedLower[i] || c == kAccentedUpper[i]) {
            return kAsciiLetters + static_cast<int>(i);
        }
    }
    const auto among = [c](const auto& marks) {
        for (char32_t mark : marks) {
            if (c == mark) {
                return true;
            }
        }
        return false;
    };
    if (among(kOpening)) {
        return kOpeningSymbol;
    }
    if (among(kClosing)) {
        return kClosingSymbol;
    }
    if (among(kEitherSide)) {
        return kEitherSideSymbol;
    }
    if (among(kStandalone)) {
        return kStandaloneSymbol;
    }
    return kForeignSymbol;
}

} // namespace morvex
