#pragma once

#include "StreamFrame.h"

#include <cstdint>
#include <optional>
#include <string_view>

// dBASE tables: their header is copied unconverted, with two bytes set.
namespace morvex {

inline constexpr std::string_view kDbaseIntoUtf8Message =
    "Tabulku dBASE (.DBF) nelze převést do UTF-8: její záznamy mají pevnou délku!";

// How the header of a dBASE table (a target named *.DBF in any letter case) is
// written: the language driver byte to set at offset 29, if any, and whether the
// production-index flag at offset 28 is cleared.
struct DbaseOptions {
    std::optional<std::uint8_t> languageDriver;
    bool clearIndexFlag = false;
};

// The frame's head step of a table: copies the header (its length stands at offset
// 8) unconverted, with the bytes set as asked, and leaves the input at the first
// record. A header length beyond the file, or a file too short to state one, copies
// what the file holds. Reads straight on, so that standard input works as well as a
// file.
StreamFrame::HeadStep DbaseHeaderStep(const DbaseOptions& options);

// True when the name's extension (from its last dot) is ".DBF" in any letter case.
bool IsDbaseName(std::string_view name);

// True when writing `target` with the conversion `number` would break a dBASE table:
// its records have a fixed width, and UTF-8 makes letters longer.
bool BreaksDbaseTable(std::string_view target, int number);

} // namespace morvex
