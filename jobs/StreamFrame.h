#pragma once

#include "Stage.h"
#include "tools/BackgroundWriter.h"
#include "tools/File.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The one loop every job reads and writes through: read a chunk, cut it into blocks,
// run each block through a chain of stages, write the output, report each block.
namespace morvex {

// Progress is reported once per block of this many bytes of input.
inline constexpr std::size_t kBlockSize = 31440;
// Files are read and written in chunks of this size. On ext4 every write call costs
// its own block reservation and journal handle: from 64 KiB to 1 MiB, bench/blocks
// found every job on 200 MB 12 to 34 % faster, where tmpfs, which has no such cost,
// was 0 to 3 % slower (the chunk then outgrows the CPU's cache). bench/blocks builds
// morvex with other sizes to measure them.
#ifndef MORVEX_CHUNK_SIZE
#define MORVEX_CHUNK_SIZE (1 << 20)
#endif
inline constexpr std::size_t kChunkSize = MORVEX_CHUNK_SIZE;

// A fixed-size byte buffer whose contents start undefined: memory a job never
// touches is never paged in.
class Buffer {
public:
    explicit Buffer(std::size_t size) : data_(new std::uint8_t[size]), size_(size) {}

    std::uint8_t* data() { return data_.get(); }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_;
};

class StreamFrame {
public:
    // Reads in chunks of `chunkSize` bytes (tests try the smallest and the largest).
    explicit StreamFrame(std::size_t chunkSize = kChunkSize);

    // Before the first block: copies the head of the stream as it must stand (a dBASE
    // table's header), reading `input` and writing `output`, with `buffer` at hand.
    // Its bytes belong to no block.
    using HeadStep = std::function<void(File& input, File& output, std::span<std::uint8_t> buffer)>;
    // After the output of a block is written: the bytes written for it.
    using BlockReport = std::function<void(std::int64_t written)>;

    // Reads `input` from where it stands to its end and appends to `output`, through
    // `stages` in their order; with no stage, only the head step runs. The output of a block is
    // written before the block is reported; what the stages hold back at the end is written and
    // reported last, as one more block. Throws FileError when a read or write fails.
    void Run(File& input, File& output, std::span<Stage* const> stages, const HeadStep& head = {},
             const BlockReport& report = {});

private:
    // Runs n bytes through the stages from `first` on and writes the last one's output
    // at `out`; with `finish`, each stage then ends its stream, its held-back bytes
    // going on through the stages after it.
    std::size_t Chain(std::span<Stage* const> stages, const std::uint8_t* in, std::size_t n,
                      std::uint8_t* out, bool finish);
    // The most bytes the chain writes for n bytes of input.
    static std::size_t MostOutput(std::span<Stage* const> stages, std::size_t n);
    // Where one run's output goes.
    struct Sink {
        File& file;
        const BlockReport& report;
        bool inPlace; // the output is in the input buffer
        // Writes behind the reading, from the first chunk that is not the last on.
        std::optional<BackgroundWriter> writer;
    };
    // Waits until at most `count` of the writes given are not done, and reports the
    // blocks of those done, oldest first.
    void ReportWritten(Sink& sink, std::size_t count);
    // Writes `length` bytes of output at `out`, and reports the blocks they end once
    // they are written. Unless `last`, the write runs behind the reading, on a thread
    // of its own, up to two writes behind, and a spare takes the place of the buffer
    // `out` is in; with `last`, everything is written and reported when it returns.
    void Flush(Sink& sink, const std::uint8_t* out, std::size_t length, bool last);
    // Sizes the buffers between the stages, and the output's, for one block of the
    // chain and what it holds back at the end.
    void SizeBuffers(std::span<Stage* const> stages);

    std::size_t chunkSize_;
    // Input, converted in place where the chain allows it.
    Buffer input_;
    // Output of the stages that change lengths: into UTF-8 a byte takes up to three.
    Buffer output_;
    // Blocks, each with the bytes written for it, whose output waits in one buffer.
    struct Blocks {
        std::vector<std::int64_t> written;
        std::size_t count = 0;
    };
    Blocks done_; // in the buffer being filled
    // In those being written, the oldest first.
    std::array<Blocks, BackgroundWriter::kMostWaiting> writing_;
    // The buffers being written, the oldest first, each of which takes the place of
    // the buffer being filled when it is written.
    std::array<Buffer, BackgroundWriter::kMostWaiting> spares_{Buffer(0), Buffer(0)};
    // Between two stages of a longer chain, one buffer per stage but the last.
    std::vector<std::vector<std::uint8_t>> between_;
};

} // namespace morvex
