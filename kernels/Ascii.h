#pragma once

#include "CodePages.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Text into plain ASCII: every character beyond ASCII becomes its usual ASCII text
// (kernels/Transliteration.h: „ to ,, – to -, € to EUR, Ž to Z, ...) or "?" where
// it has none. Bytes below 0x80 are copied. The output never holds a byte of 0x80 or
// more.
namespace morvex {

// The ASCII text of a character beyond ASCII: "?" where it has none.
std::string_view AsciiOf(std::uint32_t character);

class ToAscii {
public:
    // From an 8-bit encoding, each byte by its code page. With `oneForOne` every byte
    // becomes one byte (a dBASE table's fields keep their width): a character whose
    // ASCII text is longer becomes "?".
    explicit ToAscii(const CodePage& page, bool oneForOne = false);
    // From UTF-8: a byte that is no part of a valid character becomes "?". The text may
    // come in spans of any size.
    ToAscii();

    // The most bytes Convert writes for `n` bytes; Finish writes at most MostOutput(0).
    static std::size_t MostOutput(std::size_t n);
    std::size_t Convert(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
    // Ends the text: a character cut off at its end becomes "?".
    std::size_t Finish(std::uint8_t* out);

private:
    std::uint8_t* Put(std::uint32_t character, std::uint8_t* out) const;

    bool utf8_;
    std::array<std::string_view, 128> high_{}; // an 8-bit encoding's bytes 0x80 to 0xFF
    // UTF-8: the character being read, and how many of its bytes are still to come.
    std::uint32_t character_ = 0;
    int missing_ = 0;
    std::uint32_t least_ = 0; // the least character of the sequence's length
};

} // namespace morvex
