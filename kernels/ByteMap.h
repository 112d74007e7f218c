#pragma once

#include "KernelPath.h"
#include "LetterTables.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// A single-byte conversion as a 256-entry map: each letter code of the source table
// maps to the target's code of the same letter, every other byte to itself.
namespace morvex {

class ByteMap {
public:
    ByteMap(const LetterTable& source, const LetterTable& target);

    std::uint8_t operator[](std::uint8_t byte) const { return table_[byte]; }

    // Rewrites `data` in place on the active kernel path.
    void Apply(std::uint8_t* data, std::size_t size) const {
        ApplyWith(ActiveKernelPath(), data, size);
    }
    // The same on a path the CPU has: tests hold each path to the scalar map.
    void ApplyWith(KernelPath path, std::uint8_t* data, std::size_t size) const;

private:
    std::array<std::uint8_t, 256> table_;
    // The upper half of the table as eight chained rows of 16, one per high nibble 8
    // to F, the shape the byte shuffles of the SSSE3 and AVX2 paths look up.
    alignas(16) std::array<std::uint8_t, 128> rows_;
};

} // namespace morvex
