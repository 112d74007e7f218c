#pragma once

#include "KernelPath.h"
#include "LetterTables.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Span kernels between UTF-8 and a single-byte encoding. Only the 40 letters are
// rewritten; every other byte, valid UTF-8 or not, is copied unchanged.
namespace morvex {

// Both kernels have a vector path for KernelPath::Avx512 and a portable one for
// every other path.
class Utf8Encoder {
public:
    explicit Utf8Encoder(const LetterTable& source);

    // Runs on `path` (one the CPU has) instead of the active path: tests hold the
    // paths to each other.
    void UsePath(KernelPath path) { vector_ = path == KernelPath::Avx512; }

    // Writes the encoding of in[0, n) to `out`, which must hold 2 * n bytes, and
    // returns the bytes written.
    std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) const;

private:
    // Writes a byte's encoding. Always stores two bytes, so `out` needs room for one
    // more byte than the encoding.
    std::uint8_t* EncodeByte(std::uint8_t byte, std::uint8_t* out) const;

    std::array<std::array<std::uint8_t, 2>, 256> forms_{}; // a letter's pair, else the byte
    std::array<std::uint8_t, 256> lengths_{};              // 2 for a letter, else 1
    // The upper halves of the two bytes of each form, as the vector path looks them up:
    // the first byte (the lead, or the byte itself) and the second (0 for a non-letter).
    alignas(64) std::array<std::uint8_t, 128> firstBytes_{};
    alignas(64) std::array<std::uint8_t, 128> secondBytes_{};
    bool vector_ = ActiveKernelPath() == KernelPath::Avx512;
};

// Decodes a stream given in spans of any size: a letter's pair split between two
// spans decodes as it would inside one, so a lead byte at the end of a span is held
// back until the next span (or Finish) shows what follows it.
class Utf8Decoder {
public:
    explicit Utf8Decoder(const LetterTable& target);

    void UsePath(KernelPath path) { vector_ = path == KernelPath::Avx512; }

    // `out` must hold n + 1 bytes. Returns the bytes written.
    std::size_t Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
    // Writes a lead byte still held back (at most 1 byte) and returns the bytes written.
    std::size_t Finish(std::uint8_t* out);

private:
    // The target's code of the letter whose pair is (lead, second), or 0.
    std::uint8_t LetterOf(std::uint8_t lead, std::uint8_t second) const {
        return letters_[static_cast<std::size_t>(lead - kFirstLead) << 8 | second];
    }
    // Writes what a lead byte followed by `next` becomes and returns how many input
    // bytes that took: 2 for a letter's pair, else 1 (the lead byte is copied).
    std::size_t DecodeLead(std::uint8_t lead, std::uint8_t next, std::uint8_t*& out) const {
        std::uint8_t letter = LetterOf(lead, next);
        *out++ = letter != 0 ? letter : lead;
        return letter != 0 ? 2 : 1;
    }

    static constexpr std::uint8_t kFirstLead = 0xC3; // all 40 pairs lead with C3, C4 or C5
    static constexpr std::uint8_t kLeadCount = 3;

    std::array<std::uint8_t, kLeadCount * 256> letters_{};
    // The same letters indexed by (lead - C3) * 64 + (second - 0x80), for the vector path.
    alignas(64) std::array<std::uint8_t, kLeadCount * 64> compactLetters_{};
    int held_ = -1; // a lead byte from the end of the previous span, or -1
    bool vector_ = ActiveKernelPath() == KernelPath::Avx512;
};

} // namespace morvex
