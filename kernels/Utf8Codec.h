#pragma once

#include "CodePages.h"
#include "KernelSteps.h"
#include "LetterTables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Span kernels between UTF-8 and an 8-bit encoding, by the encoding's whole code page.
// Into UTF-8 every byte becomes its character, so the output is always valid UTF-8.
// Out of UTF-8 every character the encoding has becomes its byte; everything else
// (characters it lacks, invalid bytes, a byte-order mark) is copied unchanged.
// Both kernels have a vector path for AVX-512 and for AVX2, and a portable one that the
// other paths take and the vector paths fall back on where their step cannot go. (On
// SSSE3, 16 bytes a step, a form of the AVX2 kernels measured slower than the portable
// code.)
namespace morvex {

class Utf8Encoder {
public:
    explicit Utf8Encoder(const CodePage& source);

    // Runs on `path` (one the CPU has) instead of the active path: tests hold the
    // paths to each other.
    void UsePath(KernelPath path) { path_ = path; }

    // The most bytes the encoding of one input byte takes.
    static constexpr std::size_t kMostBytesPerByte = 3;

    // Writes the encoding of in[0, n) to `out`, which must hold 3 * n + 1 bytes, and
    // returns the bytes written.
    std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) const;

private:
    // Writes a byte's encoding. Always stores four bytes, so `out` needs room for one
    // more byte than the encoding.
    std::uint8_t* EncodeByte(std::uint8_t byte, std::uint8_t* out) const;
    // Encodes one window of 64 bytes with input to spare beyond it.
    std::uint8_t* EncodeWindow(const std::uint8_t* window, std::uint8_t* out) const;

    std::array<std::array<std::uint8_t, 4>, 256> forms_{}; // each byte's UTF-8 form
    std::array<std::uint8_t, 256> lengths_{};              // and its length, 1 to 3
    // The vector paths' lookups.
    Utf8EncoderTables vector_;
    KernelPath path_ = ActiveKernelPath();
};

// What a decoder kept as it was: characters the target lacks (each copied as its
// UTF-8 bytes), bytes that are no part of a valid character (each copied), and the
// offset in the stream of the first of either.
struct KeptBytes {
    std::uint64_t lacking = 0;
    std::uint64_t invalid = 0;
    std::optional<std::uint64_t> first;
    bool firstInvalid = false; // the first is a byte that is no UTF-8
};

// Decodes a stream given in spans of any size: a sequence split between two spans
// decodes as it would inside one, so the start of a sequence at the end of a span is
// held back until the next span (or Finish) shows what follows it. Whatever it cannot
// decode into the target it copies and counts: the vector paths take only steps that
// decode whole, and leave the others to the portable code, which counts.
class Utf8Decoder {
public:
    explicit Utf8Decoder(const CodePage& target);
    // Into a target that has only the 40 letters, each at its code in `letters` (the
    // ASCII letters without accents).
    explicit Utf8Decoder(const LetterTable& letters);

    void UsePath(KernelPath path) { path_ = path; }

    // `out` must hold n + 3 bytes. Returns the bytes written.
    std::size_t Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
    // Writes the bytes still held back (at most 3: a sequence cut off by the end of the
    // stream, no valid character) and returns how many.
    std::size_t Finish(std::uint8_t* out);

    // What was kept as it was so far.
    const KeptBytes& Kept() const { return kept_; }

private:
    // Decodes the sequence at `p`, whose first byte is 0x80 or more and stands at
    // `offset` in the stream, of which `available` bytes are at hand (at least 4, or
    // all that remain): writes its byte if the target has its character, copies a
    // valid character the target lacks whole, and copies the first byte of anything
    // else; returns the input bytes taken, or 0 when more input is needed to tell.
    std::size_t DecodeAt(const std::uint8_t* p, std::size_t available, std::uint8_t*& out,
                         std::uint64_t offset);
    // Decodes one window of 64 bytes, at `offset` in the stream, with input to spare
    // beyond it; returns the input taken (a sequence may reach past the window).
    std::size_t DecodeWindow(const std::uint8_t* window, std::uint8_t*& out, std::uint64_t offset);
    void Keep(std::uint64_t& count, std::uint64_t offset) {
        ++count;
        if (!kept_.first) {
            kept_.first = offset;
            kept_.firstInvalid = &count == &kept_.invalid;
        }
    }
    // Fills `twoByteRows_` from `twoByte_`.
    void ChainTwoByteRows();
    // The target's byte for a character of three UTF-8 bytes, or 0.
    std::uint8_t ThreeByteCharacter(std::uint32_t character) const;

    // Two-byte characters (U+0080 to U+07FF) by (lead - C2) * 64 + (second - 80): the
    // target's byte, or 0. The vector paths look up the first 256 (leads C2 to C5), the
    // AVX2 one as four chained tables of 64, one per lead, in `twoByteRows_`.
    alignas(64) std::array<std::uint8_t, std::size_t{30} * 64> twoByte_{};
    alignas(64) std::array<std::uint8_t, 256> twoByteRows_{};
    // Characters of three UTF-8 bytes that the target has, in order of the character.
    std::vector<std::pair<std::uint16_t, std::uint8_t>> threeByte_;
    std::array<std::uint8_t, 3> held_{}; // the start of a sequence cut off by a span's end
    std::size_t heldCount_ = 0;
    std::uint64_t offset_ = 0; // of the next span in the stream
    KeptBytes kept_;
    KernelPath path_ = ActiveKernelPath();
};

} // namespace morvex
