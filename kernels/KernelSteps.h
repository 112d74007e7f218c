#pragma once

#include "KernelPath.h"

#include <cstddef>
#include <cstdint>

// The vector steps of each kernel path, as a table: a kernel asks StepsOf(path) for
// its step and, where there is one, lets it take what it can before its portable code
// goes on. A path is one file (KernelsSsse3.cpp, KernelsAvx2.cpp, KernelsAvx512.cpp)
// that fills its row with what it has; a step it lacks stays null.
namespace morvex {

// The tables are plain arrays: a file compiled for a wider instruction set reads
// them without calling a function of the standard library, whose copy compiled
// there the linker might take for every caller.

// The byte map's lookups: the whole table, and its upper half as eight chained rows
// of 16 (ChainedRows.h), the shape the byte shuffles of SSSE3 and AVX2 look up.
struct ByteMapTables {
    alignas(64) std::uint8_t table[256]{};
    alignas(64) std::uint8_t rows[128]{};
};

// Into UTF-8, the forms of the bytes 0x80 to 0xFF: the first and second byte of a
// two-byte form (second 0 for a byte that is not one), which bytes have a three-byte
// form (steps with one are left to the portable code), and each two-byte form with a
// lead from C2 to C5 packed into one byte (the lead less C2 in the top two bits, the
// second byte's low six bits below), `marker` for every other form, as chained rows.
struct Utf8EncoderTables {
    alignas(64) std::uint8_t firstBytes[128]{};
    alignas(64) std::uint8_t secondBytes[128]{};
    alignas(64) std::uint8_t longForms[128]{};
    alignas(64) std::uint8_t packedRows[128]{};
    std::uint8_t marker = 0;
};

// Out of UTF-8: the target's bytes for the characters U+0080 to U+017F (leads C2 to
// C5), 0 for those it lacks, by (lead - C2) * 64 + (second - 80); and the same as
// four chained tables of 64, one per lead.
struct Utf8DecoderTables {
    const std::uint8_t* twoByte = nullptr;
    const std::uint8_t* twoByteRows = nullptr;
};

// Each step converts from `i` (or the start) while whole steps remain, stops early
// where the portable code must take over, and returns where it stopped; `out` moves
// past what it wrote. A step may store beyond that, within the room the kernel's
// caller gives its output (ByteMap.h, Utf8Codec.h, LineEnds.h).
struct KernelSteps {
    // Rewrites data[0, returned) in place.
    std::size_t (*mapBytes)(const ByteMapTables& tables, std::uint8_t* data,
                            std::size_t size) = nullptr;
    std::size_t (*encodeUtf8)(const Utf8EncoderTables& tables, const std::uint8_t* in,
                              std::size_t i, std::size_t n, std::uint8_t*& out) = nullptr;
    // Looks at the byte after each step; where the last step took a lead byte with the
    // byte after it, returns the place after that byte.
    std::size_t (*decodeUtf8)(const Utf8DecoderTables& tables, const std::uint8_t* in,
                              std::size_t i, std::size_t n, std::uint8_t*& out) = nullptr;
    // CR LF into LF; looks at the byte after each step.
    std::size_t (*crLfToLf)(const std::uint8_t* in, std::size_t n, std::uint8_t*& out) = nullptr;
};

// The rows of the paths this build has; a path it lacks (another CPU family) has none.
extern const KernelSteps kSsse3Steps;
extern const KernelSteps kAvx2Steps;
extern const KernelSteps kAvx512Steps;

// The steps of `path`: call them only where the CPU has it (KernelPathSupported).
const KernelSteps& StepsOf(KernelPath path);

} // namespace morvex
