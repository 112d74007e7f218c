#include "StreamFrame.h"

#include <algorithm>
#include <vector>

namespace morvex {

StreamFrame::StreamFrame(std::size_t chunkSize)
    : chunkSize_(chunkSize), input_(chunkSize), output_(3 * chunkSize + 4096),
      done_(chunkSize / kBlockSize + 3) {}

std::size_t StreamFrame::MostOutput(std::span<Stage* const> stages, std::size_t n) {
    for (const Stage* stage : stages) {
        n = stage->MostOutput(n);
    }
    return n;
}

std::size_t StreamFrame::Chain(std::span<Stage* const> stages, const std::uint8_t* in,
                               std::size_t n, std::uint8_t* out, bool finish) {
    for (std::size_t i = 0; i < stages.size(); ++i) {
        std::uint8_t* to = i + 1 == stages.size() ? out : between_[i].data();
        std::size_t length = n > 0 ? stages[i]->Process(in, n, to) : 0;
        if (finish) {
            length += stages[i]->Finish(to + length);
        }
        in = to;
        n = length;
    }
    return n;
}

void StreamFrame::SizeBuffers(std::span<Stage* const> stages) {
    // Between two stages a buffer holds what the first writes for a block, or at the
    // end what it holds back.
    between_.resize(stages.size() - 1);
    for (std::size_t i = 0; i + 1 < stages.size(); ++i) {
        const std::size_t most = MostOutput(stages.first(i + 1), kBlockSize);
        if (between_[i].size() < most) {
            between_[i].resize(most);
        }
    }
    // One block's output, and what the stages hold back at the end, always fit: a chain
    // that grows bytes more than a kernel alone does (into ASCII, then CR LF) gets a
    // larger buffer.
    const std::size_t most = MostOutput(stages, kBlockSize) + MostOutput(stages, 0);
    if (output_.size() < most) {
        output_ = Buffer(most);
    }
}

void StreamFrame::Run(File& input, File& output, std::span<Stage* const> stages,
                      const HeadStep& head, const BlockReport& report) {
    if (head) {
        head(input, output, {input_.data(), input_.size()});
    }
    if (stages.empty()) {
        return;
    }
    SizeBuffers(stages);
    const bool inPlace = stages.size() == 1 && stages[0]->InPlace();
    std::uint8_t* in = input_.data();
    std::uint8_t* out = inPlace ? in : output_.data();
    std::size_t doneCount = 0;
    std::size_t length = 0;        // output bytes waiting in `out`
    std::size_t blockRead = 0;     // input bytes of the current block so far
    std::int64_t blockWritten = 0; // output bytes of the current block so far
    const auto flush = [&] {
        output.Write(out, length);
        length = 0;
        for (std::size_t block = 0; report && block < doneCount; ++block) {
            report(done_[block]);
        }
        doneCount = 0;
    };
    for (bool end = false; !end;) {
        const std::size_t n = input.Read(in, chunkSize_);
        end = n < chunkSize_;
        for (std::size_t at = 0; at < n;) {
            const std::size_t size = std::min(kBlockSize - blockRead, n - at);
            if (!inPlace && length + MostOutput(stages, size) > output_.size()) {
                flush();
            }
            const std::size_t written = Chain(stages, in + at, size, out + length, false);
            length += written;
            blockWritten += static_cast<std::int64_t>(written);
            blockRead += size;
            at += size;
            if (blockRead == kBlockSize) {
                done_[doneCount++] = blockWritten;
                blockRead = 0;
                blockWritten = 0;
            }
        }
        if (!end) {
            flush();
        }
    }
    if (blockRead > 0) {
        done_[doneCount++] = blockWritten; // the last block, shorter than the others
    }
    if (!inPlace) { // a stage that runs in place holds nothing back
        if (length + MostOutput(stages, 0) > output_.size()) {
            flush();
        }
        if (const std::size_t held = Chain(stages, nullptr, 0, out + length, true); held > 0) {
            length += held;
            done_[doneCount++] = static_cast<std::int64_t>(held);
        }
    }
    flush();
}

} // namespace morvex
