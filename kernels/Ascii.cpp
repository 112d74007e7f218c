/*
 * Writes text as ASCII, replacing each other character by its entry in a sorted table, or by "?"
 * where there is none. Text in a code page goes through replacements looked up once at
 * construction; UTF-8 is decoded byte by byte. The decoder's state outlives a call to Convert, so
 * spans must come in stream order, with Finish after the last.
 */
#include "Ascii.h"

#include "Characters.h"
#include "Transliteration.h"

#include <algorithm>

namespace morvex {

std::string_view AsciiOf(std::uint32_t character) {
    const auto* const end = std::end(kTransliterations);
    // The binary search relies on the table ascending by character. It stops at the first entry
    // not below `character`, which may be a later one, hence the test for equality.
    const auto* const found = std::lower_bound(
        std::begin(kTransliterations), end, character,
        [](const Transliteration& entry, std::uint32_t c) { return entry.character < c; });
    return found != end && found->character == character ? found->ascii : "?";
}

ToAscii::ToAscii(const CodePage& page, bool oneForOne) : utf8_(false) {
    for (std::size_t byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string_view ascii = AsciiOf(CharacterOf(page, static_cast<std::uint8_t>(byte)));
        // With `oneForOne` a replacement of any length but 1 becomes "?", so the output is exactly
        // as long as the input.
        high_[byte - 0x80] = oneForOne && ascii.size() != 1 ? "?" : ascii;
    }
}

ToAscii::ToAscii() : utf8_(true) {}

std::size_t ToAscii::MostOutput(std::size_t n) {
    // Every byte could be a character of the longest text, and a character cut off
    // by the end of a span adds one "?".
    return n * kLongestTransliteration + 1;
}

std::uint8_t* ToAscii::Put(std::uint32_t character, std::uint8_t* out) const {
    const std::string_view ascii = AsciiOf(character);
    return std::copy(ascii.begin(), ascii.end(), out);
}

std::size_t ToAscii::Convert(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    std::uint8_t* o = out;
    if (!utf8_) {
        for (std::size_t i = 0; i < n; ++i) {
            if (in[i] < 0x80) {
                *o++ = in[i];
            } else {
                const std::string_view ascii = high_[in[i] - 0x80];
                o = std::copy(ascii.begin(), ascii.end(), o);
            }
        }
        return static_cast<std::size_t>(o - out);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t byte = in[i];
        if (missing_ > 0) {
            if ((byte & 0xC0) == 0x80) {
                // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to
                // 0x20AC.
                character_ = (character_ << 6) | (byte & 0x3F);
                if (--missing_ == 0) {
                    // Overlong forms and surrogates are no characters.
                    const bool valid = character_ >= least_ && character_ <= 0x10FFFF &&
                                       (character_ < 0xD800 || character_ > 0xDFFF);
                    if (valid) {
                        o = Put(character_, o);
                    } else {
                        *o++ = '?';
                    }
                }
                continue;
            }
            *o++ = '?'; // cut off: this byte starts afresh
            // The byte then goes on to the tests below, so E2 41 gives "?A".
            missing_ = 0;
        }
        if (byte < 0x80) {
            *o++ = byte;
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            // `least_` is the smallest character that needs a sequence of this length; E0 80 80
            // decodes to 0, below 0x800, and gives one "?".
            character_ = byte & 0x1F, missing_ = 1, least_ = 0x80;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            character_ = byte & 0x0F, missing_ = 2, least_ = 0x800;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            character_ = byte & 0x07, missing_ = 3, least_ = 0x10000;
        } else {
            *o++ = '?';
        }
    }
    return static_cast<std::size_t>(o - out);
}

// A sequence cut off by the stream's end gives one "?", however many of its bytes had come.
std::size_t ToAscii::Finish(std::uint8_t* out) {
    if (missing_ > 0) {
        missing_ = 0;
        *out = '?';
        return 1;
    }
    return 0;
}

} // namespace morvex
