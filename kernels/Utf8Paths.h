#pragma once

#include "ChainedRows.h"

#include <cstddef>
#include <cstdint>

// The UTF-8 kernels of the AVX2 path (Utf8Vector.h), compiled for AVX2: call them only
// where the CPU has it. Each converts from `i` while whole steps remain, stops early
// where the portable code must take over, and returns where it stopped; `out` moves
// past what it wrote, and up to 8 bytes beyond that are overwritten.
namespace morvex {

// `packedRows`: the two-byte forms of the bytes 0x80 to 0xFF, each packed into one
// byte (the lead less C2 in the top two bits, the second byte's low six bits below)
// or `marker` for a byte of another form, as a chained table.
std::size_t EncodeAvx2(const std::uint8_t* packedRows, std::uint8_t marker, const std::uint8_t* in,
                       std::size_t i, std::size_t n, std::uint8_t*& out);

// `rows`: the target's bytes for the characters U+0080 to U+017F, as four chained
// tables of 64, one per lead byte C2 to C5.
std::size_t DecodeAvx2(const std::uint8_t* rows, const std::uint8_t* in, std::size_t i,
                       std::size_t n, std::uint8_t*& out);

} // namespace morvex
