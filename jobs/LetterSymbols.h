#pragma once

#include <array>
#include <cstddef>

// The characters of a text as the language models tell them apart: each letter of
// Czech and Slovak (the 26 of ASCII and the 20 accented ones, either case) and of the
// other languages written in the same encodings (Polish, Hungarian, German, Slovenian,
// Croatian, Romanian), the edge of a word (a space, a digit, ASCII punctuation),
// punctuation beyond ASCII by the side of a word it may touch (which a wrong reading
// of letters often gives, inside a word), and everything else as foreign (a letter of
// no such language, a box drawing, a control).
namespace morvex {

inline constexpr std::array<char32_t, 20> kAccentedLower = {
    U'á', U'ä', U'č', U'ď', U'é', U'ě', U'í', U'ĺ', U'ľ', U'ň',
    U'ó', U'ô', U'ŕ', U'ř', U'š', U'ť', U'ú', U'ů', U'ý', U'ž'};
inline constexpr std::array<char32_t, 20> kAccentedUpper = {
    U'Á', U'Ä', U'Č', U'Ď', U'É', U'Ě', U'Í', U'Ĺ', U'Ľ', U'Ň',
    U'Ó', U'Ô', U'Ŕ', U'Ř', U'Š', U'Ť', U'Ú', U'Ů', U'Ý', U'Ž'};
// The letters of the other languages that Czech and Slovak lack. Romanian's s and t
// with a comma below are one letter with their older forms with a cedilla, which are
// what the 8-bit encodings hold.
inline constexpr std::array<char32_t, 19> kOtherLower = {U'ą', U'ć', U'ę', U'ł', U'ń', U'ś', U'ź',
                                                         U'ż', U'ö', U'ü', U'ő', U'ű', U'ß', U'đ',
                                                         U'ă', U'â', U'î', U'ș', U'ț'};
inline constexpr std::array<char32_t, 19> kOtherUpper = {U'Ą', U'Ć', U'Ę', U'Ł', U'Ń', U'Ś', U'Ź',
                                                         U'Ż', U'Ö', U'Ü', U'Ő', U'Ű', U'ẞ', U'Đ',
                                                         U'Ă', U'Â', U'Î', U'Ș', U'Ț'};
inline constexpr std::array<char32_t, 4> kCedillaForms = {U'ş', U'ţ', U'Ş', U'Ţ'};
inline constexpr std::array<char32_t, 4> kCommaForms = {U'ș', U'ț', U'Ș', U'Ț'};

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
inline constexpr int kCzechLetters = kAsciiLetters + static_cast<int>(kAccentedLower.size());
inline constexpr int kEdgeSymbol = kCzechLetters + static_cast<int>(kOtherLower.size());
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
    for (std::size_t i = 0; i < kCedillaForms.size(); ++i) {
        if (c == kCedillaForms[i]) {
            c = kCommaForms[i];
        }
    }
    for (std::size_t i = 0; i < kOtherLower.size(); ++i) {
        if (c == kOtherLower[i] || c == kOtherUpper[i]) {
            return kCzechLetters + static_cast<int>(i);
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
