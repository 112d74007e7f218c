/*
 * Builds a 256-entry map with its chained rows once, then rewrites buffers through a vector step
 * and a scalar tail.
 */
#include "ByteMap.h"

#include "ChainedRows.h"

namespace morvex {

ByteMap::ByteMap(const LetterTable& source, const LetterTable& target) {
    for (std::size_t b = 0; b < 256; ++b) {
        tables_.table[b] = static_cast<std::uint8_t>(b);
    }
    for (std::size_t p = 0; p < kLetterCount; ++p) {
        tables_.table[source[p]] = target[p];
    }
    // Must follow the last table write, or the chained rows would disagree with the scalar map.
    ChainRows(tables_.table + 0x80, tables_.rows);
}

namespace {

void ApplyScalar(const std::uint8_t (&table)[256], std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = table[data[i]];
    }
}

} // namespace

void ByteMap::ApplyWith(KernelPath path, std::uint8_t* data, std::size_t size) const {
    const auto step = StepsOf(path).mapBytes;
    // With 32-byte steps, 70 bytes give done = 64 and leave 6 to the scalar loop; without a step
    // it takes all.
    const std::size_t done = step != nullptr ? step(tables_, data, size) : 0;
    ApplyScalar(tables_.table, data + done, size - done);
}

} // namespace morvex
