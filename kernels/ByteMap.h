#pragma once

#include "KernelSteps.h"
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

    std::uint8_t operator[](std::uint8_t byte) const { return tables_.table[byte]; }

    // Rewrites `data` in place on the active kernel path.
    void Apply(std::uint8_t* data, std::size_t size) const {
        ApplyWith(ActiveKernelPath(), data, size);
    }
    // The same on a path the CPU has: tests hold each path to the scalar map.
    void ApplyWith(KernelPath path, std::uint8_t* data, std::size_t size) const;

private:
    ByteMapTables tables_;
};

} // namespace morvex
