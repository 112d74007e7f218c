#pragma once

// The byte map written over a vector type V of 16 or 32 bytes, as the UTF-8 kernels of
// Utf8Vector.h are: the file that instantiates it is compiled for V's instruction set
// and gives it a type of its own.

#include <cstddef>
#include <cstdint>

namespace morvex::bytemapvector {

// Rewrites data[0, returned) in place, V::kBytes bytes a step, by the upper half of
// the map as eight chained rows of 16 (ChainedRows.h): row r is looked up at
// byte - 0x80 - 16r, which is below 16 for the bytes of row r, on to 127 for those of
// the rows above it and has its top bit set (the shuffle gives 0) for the rows below;
// XOR-ing the eight lookups leaves the entry of each byte's own row. ASCII bytes are
// kept as they are.
template <typename V>
std::size_t MapBytes(const std::uint8_t* rows, std::uint8_t* data, std::size_t size) {
    using Vec = typename V::Vec;
    Vec lookup[8];
    for (std::size_t row = 0; row < 8; ++row) {
        lookup[row] = V::Row(rows + 16 * row);
    }
    const Vec sixteen = V::Splat(16);
    const Vec top = V::Splat(0x80);
    std::size_t i = 0;
    for (; i + V::kBytes <= size; i += V::kBytes) {
        const Vec v = V::Load(data + i);
        if (V::TopBits(v) == 0) {
            continue;
        }
        Vec index = V::Sub(v, top);
        Vec looked = V::Shuffle(lookup[0], index);
        for (std::size_t row = 1; row < 8; ++row) {
            index = V::Sub(index, sixteen);
            looked = V::Xor(looked, V::Shuffle(lookup[row], index));
        }
        V::Store(data + i, V::Select(v, looked, v));
    }
    return i;
}

} // namespace morvex::bytemapvector
