#pragma once

#include "Characters.h"
#include "CodePages.h"
#include "LetterTables.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The number of encodings that detection counts.
inline constexpr std::size_t kDetectedCount = 7;

// Everything the program knows of each encoding, in one place: adding an encoding
// means adding its row here (and its tests).
namespace morvex {

struct EncodingInfo {
    Encoding encoding;
    // As it stands in the conversion codes: "W", "K8", "US", ...
    std::string_view letter;
    // As the window's encoding groups and `morvex --list` show it.
    std::string_view caption;
    // The 40 letters' codes; none for UTF-8.
    const LetterTable* table;
    // The character of every byte 0x80 to 0xFF, for conversions into and out of UTF-8;
    // none for UTF-8 and ASCII.
    const CodePage* codePage;
    // The dBASE language driver byte for a table written in this encoding, if any.
    std::optional<std::uint8_t> dbaseDriver;
    // Detection: the label of its count in the status text (empty: not detected) and
    // the bytes typical of it.
    std::string_view detectionLabel;
    std::string_view detectionBytes;
};

// The encodings in the order of detection's counts and choice; ASCII, which is never
// detected, last.
inline constexpr std::array<EncodingInfo, 8> kEncodings = {{
    {Encoding::K, "K", "KAMENÍK 895,867", &kKamenickyTable, &kKamenickyCodePage, 0x20,
     "Autodetekce: kameník-", "\x86\x88\x8C\x8F\x91\x96\x98\x9F\xA4\xA8\xAA"},
    {Encoding::L, "L", "LATIN II 852", &kLatin2Table, &kLatin2CodePage, 0x1F, " latin 852-",
     "\x9C\xA7\xAC\xB7\xD6\xE2\xE7\xFC"},
    {Encoding::W, "W", "WINDOWS 1250", &kWindows1250Table, &kWindows1250CodePage, 0x57,
     " win 1250-", "\x8A\x8D\x8E\x9A\x9D\x9E\xBC"},
    {Encoding::I, "I", "ISO 8859-2", &kIso88592Table, &kIso88592CodePage, std::nullopt,
     " iso 8859_2-", "\xAB\xAE\xB9\xBB\xBE"},
    {Encoding::K8, "K8", "KOI8CS", &kKoi8CsTable, &kKoi8CsCodePage, std::nullopt, " KOI8-",
     "\xC6\xCA\xCE\xD0\xD1\xD3\xD4\xD7\xDA\xE3\xF0\xF5\xF7"},
    {Encoding::M, "M", "MAC", &kMacCeTable, &kMacCeCodePage, std::nullopt, " mac-",
     "\x99\xBA\xBD\xDB"},
    {Encoding::U, "U", "UNICODE UTF-8", nullptr, nullptr, std::nullopt, " utf8-",
     "\xA0\xA9\xC3\xC4\xC5"},
    {Encoding::US, "US", "US 437, ASCII, 7 BIT.", &kAsciiTable, nullptr, std::nullopt, "", ""},
}};

namespace detail {
constexpr bool EncodingsWellFormed() {
    for (std::size_t row = 0; row < kEncodings.size(); ++row) {
        for (std::size_t other = 0; other < row; ++other) {
            if (kEncodings[other].encoding == kEncodings[row].encoding) {
                return false;
            }
        }
        if ((row < kDetectedCount) == kEncodings[row].detectionLabel.empty()) {
            return false; // the detected encodings come first, each with its label
        }
    }
    return kEncodings.size() == static_cast<std::size_t>(Encoding::U) + 1;
}
static_assert(EncodingsWellFormed(), "each encoding has one row, the detected ones first");

// The character of a letter, from its UTF-8 form in LetterOrder.
constexpr std::uint32_t LetterCharacter(std::size_t p) {
    return (static_cast<std::uint32_t>(LetterOrder[p][0]) & 0x1F) << 6 |
           (static_cast<std::uint32_t>(LetterOrder[p][1]) & 0x3F);
}

// Each code page reads the 40 letter codes as the letters. (That every byte has a
// character of its own, so that conversions into UTF-8 and back keep every byte, the
// kernel tests show.)
constexpr bool CodePagesAgreeWithLetterTables() {
    for (const EncodingInfo& info : kEncodings) {
        // (By encoding, not by a null pointer: a sanitizer build cannot compare
        // addresses at compile time.)
        if (info.encoding == Encoding::U || info.encoding == Encoding::US) {
            continue;
        }
        for (std::size_t p = 0; p < kLetterCount; ++p) {
            if (CharacterOf(*info.codePage, (*info.table)[p]) != LetterCharacter(p)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(CodePagesAgreeWithLetterTables(), "code pages hold the letters");
} // namespace detail

constexpr const EncodingInfo& Describe(Encoding encoding) {
    for (const EncodingInfo& info : kEncodings) {
        if (info.encoding == encoding) {
            return info;
        }
    }
    return kEncodings.back(); // every encoding has its row: never reached
}

inline constexpr std::span<const EncodingInfo> DetectedEncodings() {
    return std::span(kEncodings).first<kDetectedCount>();
}

} // namespace morvex
