#pragma once

#include <cstddef>
#include <cstdint>

namespace morvex {

// A table of 16 * `rows` bytes as the vector kernels look it up, 16 entries at a time
// with a byte shuffle: its rows of 16 chained, row r holding T[r] ^ T[r - 1] (row 0
// as it is). Shuffling row r by x - 16r for r = 0, 1, ... gives the chained entry for
// the rows up to x's own and 0 beyond it (the index's top bit is set), so XOR-ing the
// results leaves T at x.
constexpr void ChainRows(const std::uint8_t* table, std::uint8_t* chained, std::size_t rows = 8) {
    for (std::size_t k = 0; k < 16 * rows; ++k) {
        chained[k] = static_cast<std::uint8_t>(table[k] ^ (k >= 16 ? table[k - 16] : 0));
    }
}

} // namespace morvex
