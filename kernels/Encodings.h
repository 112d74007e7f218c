#pragma once

#include "Characters.h"
#include "CodePages.h"
#include "LetterTables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The registry of encodings: everything the program knows of each encoding, in one
// row. Conversion codes and numbers, detection, the dBASE step, the window's captions,
// morvex's usage and listings, the outside tools the tests hold the tables to and the
// tests' and fuzzers' lists all read it. Adding an encoding is adding its name to
// `Encoding`, its row here, its letter table (LetterTables.h) and its code page
// (scripts/generate-code-pages).
namespace morvex {

// A new encoding is added last.
enum class Encoding { W, L, I, K, K8, M, US, U };

// How an outside tool names an encoding, and UTF-8 beside it.
struct ToolName {
    std::string_view tool; // "iconv", "recode" or "cstocs"; empty: none
    std::string_view name;
    std::string_view utf8;
};

struct EncodingInfo {
    Encoding encoding;
    // As it stands in the conversion codes: "W", "K8", "US", ...
    std::string_view letter;
    // As the window's encoding groups and `morvex --list` show it.
    std::string_view caption;
    // As morvex's usage names it.
    std::string_view name;
    // The 40 letters' codes; none for UTF-8.
    const LetterTable* table;
    // The character of every byte 0x80 to 0xFF, for conversions into and out of
    // UTF-8; none for UTF-8 and ASCII.
    const CodePage* codePage;
    // The dBASE language driver byte for a table written in this encoding, as the
    // readers on Linux (dbfread, python-dbf) read it: 0xC8 Windows 1250, 0x1F CP852,
    // 0x20 Kamenický (which none knows), and 0x00, "no code page", where none has a
    // byte for it; none for UTF-8, into which no table is converted.
    std::optional<std::uint8_t> dbaseDriver;
    // Detection: the place of its count in the status text (none: not detected), the
    // label of the count, and the bytes typical of it.
    std::optional<std::size_t> detectionPlace;
    std::string_view detectionLabel;
    std::string_view detectionBytes;
    // The tool that reads each byte's character (the code page is generated from it)
    // and the tool that writes text in the encoding (the tests' oracle).
    ToolName codePageTool;
    ToolName textTool;
};

// In the order of `Encoding`, which is the order in which the command line numbers the
// pairs the window lacks: a new encoding goes last, so that no code's number changes.
// clang-format off
inline constexpr std::array kEncodings = {
    EncodingInfo{Encoding::W, "W", "WINDOWS 1250", "Windows 1250", &kWindows1250Table,
     &kCodePageW, 0xC8, 2, " win 1250-", "\x8A\x8D\x8E\x9A\x9D\x9E\xBC",
     {"iconv", "CP1250", "UTF-8"}, {"iconv", "CP1250", "UTF-8"}},
    EncodingInfo{Encoding::L, "L", "LATIN II 852", "Latin II 852", &kLatin2Table, &kCodePageL,
     0x1F, 1, " latin 852-", "\x9C\xA7\xAC\xB7\xD6\xE2\xE7\xFC",
     {"iconv", "CP852", "UTF-8"}, {"iconv", "CP852", "UTF-8"}},
    EncodingInfo{Encoding::I, "I", "ISO 8859-2", "ISO 8859-2", &kIso88592Table, &kCodePageI,
     0x00, 3, " iso 8859_2-", "\xAB\xAE\xB9\xBB\xBE",
     {"iconv", "ISO-8859-2", "UTF-8"}, {"iconv", "ISO-8859-2", "UTF-8"}},
    EncodingInfo{Encoding::K, "K", "KAMENÍK 895,867", "Kamenický", &kKamenickyTable,
     &kCodePageK, 0x20, 0, "Autodetekce: kameník-",
     "\x86\x88\x8C\x8F\x91\x96\x98\x9F\xA4\xA8\xAA",
     {"recode", "KEYBCS2", "UTF-8"}, {"recode", "KEYBCS2", "UTF-8"}},
    // recode reads KOI8-CS byte by byte, but writes no text in it: cstocs does.
    EncodingInfo{Encoding::K8, "K8", "KOI8CS", "KOI8-CS", &kKoi8CsTable, &kCodePageK8,
     0x00, 4, " KOI8-", "\xC6\xCA\xCE\xD0\xD1\xD3\xD4\xD7\xDA\xE3\xF0\xF5\xF7",
     {"recode", "KOI-8_CS2", "UTF-8"}, {"cstocs", "koi8", "utf8"}},
    EncodingInfo{Encoding::M, "M", "MAC", "Mac", &kMacCeTable, &kCodePageM, 0x00, 5,
     " mac-", "\x99\xBA\xBD\xDB",
     {"iconv", "MAC-CENTRALEUROPE", "UTF-8"}, {"iconv", "MAC-CENTRALEUROPE", "UTF-8"}},
    // Only ever a target: every letter loses its accent.
    EncodingInfo{Encoding::US, "US", "US 437, ASCII, 7 BIT.", "ASCII bez diakritiky", &kAsciiTable,
     nullptr, 0x00, std::nullopt, "", "",
     {}, {"iconv", "ASCII//TRANSLIT", "UTF-8"}},
    EncodingInfo{Encoding::U, "U", "UNICODE UTF-8", "UTF-8", nullptr, nullptr, std::nullopt, 6,
     " utf8-", "\xA0\xA9\xC3\xC4\xC5", {}, {}},
};
// clang-format on

constexpr bool IsEightBit(const EncodingInfo& info) {
    return info.encoding != Encoding::U && info.encoding != Encoding::US;
}

// Everything but ASCII can be a source.
constexpr bool IsSource(const EncodingInfo& info) {
    return info.encoding != Encoding::US;
}

constexpr const EncodingInfo& Describe(Encoding encoding) {
    for (const EncodingInfo& info : kEncodings) {
        if (info.encoding == encoding) {
            return info;
        }
    }
    return kEncodings.back(); // every encoding has its row: never reached
}

// The number of encodings that detection counts.
inline constexpr std::size_t kDetectedCount = static_cast<std::size_t>(
    std::count_if(kEncodings.begin(), kEncodings.end(),
                  [](const EncodingInfo& info) { return info.detectionPlace.has_value(); }));

namespace detail {
constexpr std::array<EncodingInfo, kDetectedCount> InDetectionOrder() {
    std::array<EncodingInfo, kDetectedCount> detected{};
    for (const EncodingInfo& info : kEncodings) {
        if (info.detectionPlace && *info.detectionPlace < kDetectedCount) {
            detected[*info.detectionPlace] = info;
        }
    }
    return detected;
}

constexpr bool EncodingsWellFormed() {
    std::array<bool, kDetectedCount> placed{};
    for (std::size_t row = 0; row < kEncodings.size(); ++row) {
        const EncodingInfo& info = kEncodings[row];
        if (info.encoding != static_cast<Encoding>(row)) {
            return false; // rows in the order of `Encoding`
        }
        for (std::size_t other = 0; other < row; ++other) {
            if (kEncodings[other].encoding == info.encoding ||
                kEncodings[other].letter == info.letter) {
                return false;
            }
        }
        if (info.detectionPlace) {
            if (*info.detectionPlace >= kDetectedCount || placed[*info.detectionPlace] ||
                info.detectionLabel.empty()) {
                return false;
            }
            placed[*info.detectionPlace] = true;
        }
    }
    return true;
}
static_assert(EncodingsWellFormed(), "each encoding has one row, in the order of Encoding, and "
                                     "one letter; each detected one has its own place");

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
        if (!IsEightBit(info)) {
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

// The detected encodings in the order of detection's counts and choice.
inline constexpr std::array<EncodingInfo, kDetectedCount> kDetectedEncodings =
    detail::InDetectionOrder();

inline constexpr std::span<const EncodingInfo> DetectedEncodings() {
    return kDetectedEncodings;
}

} // namespace morvex
