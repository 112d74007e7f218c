#pragma once

#include "tools/File.h"
#include "Progress.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvex {

// Progress is reported once per block of this many bytes.
inline constexpr std::size_t kBlockSize = 31440;
// Files are read and written this many blocks at a time: small writes cost more
// than the conversion itself.
inline constexpr std::size_t kBlocksPerChunk = 32;
inline constexpr std::size_t kChunkSize = kBlockSize * kBlocksPerChunk;

// The state of one conversion: its two files and their names, its buffers and its
// counters, and the view that shows its progress. Owned by the window or the
// command-line program; one conversion runs at a time per object.
struct Conversion {
    explicit Conversion(ProgressView& view)
        : BlockBuffer(kChunkSize), OutputBuffer(2 * kChunkSize + 1), View(view) {}

    std::vector<std::uint8_t> BlockBuffer;  // input, a chunk of blocks
    std::vector<std::uint8_t> OutputBuffer; // output of the kernels that change lengths
    File InputFile;
    File OutputFile;
    ProgressCounter FileProgress;
    ProgressCounter TotalProgress;
    int ConversionNumber = 0;
    std::string SourceFileName;
    std::string TargetFileName;
    ProgressView& View;
};

} // namespace morvex
