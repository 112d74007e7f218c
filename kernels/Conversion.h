#pragma once

#include "Progress.h"
#include "tools/File.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace morvex {

// Progress is reported once per block of this many bytes of input.
inline constexpr std::size_t kBlockSize = 31440;
// Files are read and written in chunks of this size: small writes cost more than
// the conversion itself, and whole pages cost the page cache least.
inline constexpr std::size_t kChunkSize = 1 << 20;

// A fixed-size byte buffer whose contents start undefined.
class Buffer {
public:
    explicit Buffer(std::size_t size) : data_(new std::uint8_t[size]), size_(size) {}

    std::uint8_t* data() { return data_.get(); }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_;
};

// The state of one conversion: its two files and their names, its buffers and its
// counters, and the view that shows its progress. Owned by the window or the
// command-line program; one conversion runs at a time per object.
struct Conversion {
    explicit Conversion(ProgressView& view) : View(view) {}

    // Input, a chunk of blocks, and the output of the kernels that change lengths.
    // Left uninitialised: memory a conversion never touches is never paged in.
    Buffer BlockBuffer{kChunkSize};
    // Into UTF-8 a byte takes up to three.
    Buffer OutputBuffer{3 * kChunkSize + 16};
    File InputFile;
    File OutputFile;
    ProgressCounter FileProgress;
    ProgressCounter TotalProgress;
    int ConversionNumber = 0;
    // Set while the conversion is one file of a directory run, whose total progress
    // it then also reports.
    bool DirectoryRun = false;
    std::string SourceFileName;
    std::string TargetFileName;
    ProgressView& View;
};

} // namespace morvex
