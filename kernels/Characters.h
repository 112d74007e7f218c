#pragma once

#include "CodePages.h"

#include <cstddef>
#include <cstdint>

// The character each byte of an 8-bit encoding stands for in UTF-8.
namespace morvex {

// The first Private Use Area character of the bytes that an encoding leaves
// undefined above 0x9F: byte b becomes U+F700 + b.
inline constexpr std::uint32_t kUndefinedByteBase = 0xF700;

// The character of `byte`: ASCII as itself; a byte of 0x80 or more by the code page;
// a byte the code page leaves undefined as a character that maps back to it and to
// nothing else: the C1 control of the same number (0x80 to 0x9F, as web browsers
// read them), else U+F700 + byte.
constexpr std::uint32_t CharacterOf(const CodePage& page, std::uint8_t byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (std::uint16_t defined = page[byte - 0x80]; defined != 0) {
        return defined;
    }
    return byte < 0xA0 ? byte : kUndefinedByteBase + byte;
}

// Writes the UTF-8 form of a character below U+10000 at `out` (room for 3 bytes) and
// returns its length.
constexpr std::size_t EncodeCharacter(std::uint32_t character, std::uint8_t* out) {
    if (character < 0x80) {
        out[0] = static_cast<std::uint8_t>(character);
        return 1;
    }
    if (character < 0x800) {
        out[0] = static_cast<std::uint8_t>(0xC0 | character >> 6);
        out[1] = static_cast<std::uint8_t>(0x80 | (character & 0x3F));
        return 2;
    }
    out[0] = static_cast<std::uint8_t>(0xE0 | character >> 12);
    out[1] = static_cast<std::uint8_t>(0x80 | (character >> 6 & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | (character & 0x3F));
    return 3;
}

} // namespace morvex
