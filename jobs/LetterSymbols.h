#pragma once

#include <array>
#include <cstddef>

// The characters of a text as the language model of Czech and Slovak tells them apart:
// each letter of the two languages (the 26 of ASCII and the 20 accented ones, either
// case), the edge of a word (a space, a digit, ASCII punctuation), typographic
// punctuation beyond ASCII (which a wrong reading of letters often gives, inside a
// word), and everything else as foreign (a letter of another language, a box drawing,
// a control).
namespace morvex {

inline constexpr std::array<char32_t, 20> kAccentedLower = {
    U'á', U'ä', U'č', U'ď', U'é', U'ě', U'í', U'ĺ', U'ľ', U'ň',
    U'ó', U'ô', U'ŕ', U'ř', U'š', U'ť', U'ú', U'ů', U'ý', U'ž'};
inline constexpr std::array<char32_t, 20> kAccentedUpper = {
    U'Á', U'Ä', U'Č', U'Ď', U'É', U'Ě', U'Í', U'Ĺ', U'Ľ', U'Ň',
    U'Ó', U'Ô', U'Ŕ', U'Ř', U'Š', U'Ť', U'Ú', U'Ů', U'Ý', U'Ž'};
// Punctuation beyond ASCII that Czech and Slovak texts use: quotation marks, dashes,
// the ellipsis, the no-break space, section and degree signs, guillemets.
inline constexpr std::array<char32_t, 14> kTypographic = {
    U'„', U'“', U'”', U'‚', U'‘', U'’', U'–', U'—', U'…', U'\u00A0', U'§', U'°', U'«', U'»'};

inline constexpr int kAsciiLetters = 26;
inline constexpr int kEdgeSymbol = kAsciiLetters + static_cast<int>(kAccentedLower.size());
inline constexpr int kTypographicSymbol = kEdgeSymbol + 1;
inline constexpr int kForeignSymbol = kTypographicSymbol + 1;
inline constexpr int kLetterSymbols = kForeignSymbol + 1;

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
    for (char32_t mark : kTypographic) {
        if (c == mark) {
            return kTypographicSymbol;
        }
    }
    return kForeignSymbol;
}

} // namespace morvex
