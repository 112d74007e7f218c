#pragma once

#include <cstddef>
#include <cstdint>

// Where one UTF-8 sequence ends, and its character: the rules of RFC 3629 (no overlong
// forms, no surrogates, nothing beyond U+10FFFF), for the scalar readers that look at
// one sequence at a time.
namespace morvex {

struct Utf8Sequence {
    enum class Kind { Valid, Invalid, CutOff };
    Kind kind;
    // Valid: the sequence's length (1 for ASCII); Invalid: 1, the byte that starts no
    // sequence or breaks one; CutOff: the bytes there are, all right so far.
    std::size_t length;
};

// The sequence that starts at `bytes`, of which `available` bytes are there.
constexpr Utf8Sequence ReadUtf8Sequence(const std::uint8_t* bytes, std::size_t available) {
    using Kind = Utf8Sequence::Kind;
    const std::uint8_t lead = bytes[0];
    std::size_t length = 0;
    std::uint8_t low = 0x80; // the range of the byte after the lead
    std::uint8_t high = 0xBF;
    if (lead < 0x80) {
        return {Kind::Valid, 1};
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {Kind::Invalid, 1};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (k == available) {
            return {Kind::CutOff, k};
        }
        const std::uint8_t next = bytes[k];
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
            return {Kind::Invalid, 1};
        }
    }
    return {Kind::Valid, length};
}

// The character of the valid sequence of `length` bytes at `bytes`.
constexpr char32_t Utf8Character(const std::uint8_t* bytes, std::size_t length) {
    char32_t c = length == 1 ? bytes[0] : bytes[0] & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        c = c << 6 | (bytes[k] & 0x3Fu);
    }
    return c;
}

} // namespace morvex
