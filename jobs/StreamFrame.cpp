#include "StreamFrame.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace morvex {

StreamFrame::StreamFrame(std::size_t chunkSize)
    : chunkSize_(chunkSize), input_(chunkSize), output_(3 * chunkSize + 4096) {
    done_.written.resize(chunkSize / kBlockSize + 3);
    for (Blocks& blocks : writing_) {
        blocks.written.resize(done_.written.size());
    }
}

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

void StreamFrame::ReportWritten(Sink& sink, std::size_t count) {
    if (sink.writer) {
        sink.writer->WaitUntilWaiting(count);
    }
    for (std::size_t i = 0; i < writing_.size() - count; ++i) {
        for (std::size_t block = 0; sink.report && block < writing_[i].count; ++block) {
            sink.report(writing_[i].written[block]);
        }
        writing_[i].count = 0;
    }
}

void StreamFrame::Flush(Sink& sink, const std::uint8_t* out, std::size_t length, bool last) {
    ReportWritten(sink, writing_.size() - 1); // the oldest write, and its buffer, are free
    if (!sink.writer && !last) {
        sink.writer.emplace(sink.file);
    }
    if (sink.writer) {
        sink.writer->Write(out, length);
    } else {
        sink.file.Write(out, length);
    }
    // The oldest write's slot is free: the current blocks take it, as the newest.
    std::swap(done_, writing_[0]);
    std::rotate(writing_.begin(), writing_.begin() + 1, writing_.end());
    if (last) {
        ReportWritten(sink, 0);
        return;
    }
    // The same for the buffers: the oldest write's takes the place of the one being
    // written now.
    Buffer& filled = sink.inPlace ? input_ : output_;
    if (spares_[0].size() != filled.size()) {
        spares_[0] = Buffer(filled.size());
    }
    std::swap(filled, spares_[0]);
    std::rotate(spares_.begin(), spares_.begin() + 1, spares_.end());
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
    // Nothing is left of a run that a failure ended.
    done_.count = 0;
    for (Blocks& blocks : writing_) {
        blocks.count = 0;
    }
    const bool inPlace = stages.size() == 1 && stages[0]->InPlace();
    // A file of more than one chunk is written behind its reading (see Flush).
    Sink sink{.file = output, .report = report, .inPlace = inPlace, .writer = std::nullopt};
    std::uint8_t* in = input_.data();
    std::uint8_t* out = inPlace ? in : output_.data();
    std::size_t length = 0;        // output bytes waiting in `out`
    std::size_t blockRead = 0;     // input bytes of the current block so far
    std::int64_t blockWritten = 0; // output bytes of the current block so far
    const auto flush = [&](bool last) {
        Flush(sink, out, length, last);
        length = 0;
        in = input_.data();
        out = inPlace ? in : output_.data();
    };
    for (bool end = false; !end;) {
        const std::size_t n = input.Read(in, chunkSize_);
        end = n < chunkSize_;
        for (std::size_t at = 0; at < n;) {
            const std::size_t size = std::min(kBlockSize - blockRead, n - at);
            if (!inPlace && length + MostOutput(stages, size) > output_.size()) {
                flush(false);
            }
            const std::size_t written = Chain(stages, in + at, size, out + length, false);
            length += written;
            blockWritten += static_cast<std::int64_t>(written);
            blockRead += size;
            at += size;
            if (blockRead == kBlockSize) {
                done_.written[done_.count++] = blockWritten;
                blockRead = 0;
                blockWritten = 0;
            }
        }
        if (!end) {
            flush(false);
        }
    }
    if (blockRead > 0) {
        done_.written[done_.count++] = blockWritten; // the last block, shorter than the others
    }
    if (!inPlace) { // a stage that runs in place holds nothing back
        if (length + MostOutput(stages, 0) > output_.size()) {
            flush(false);
        }
        if (const std::size_t held = Chain(stages, nullptr, 0, out + length, true); held > 0) {
            length += held;
            done_.written[done_.count++] = static_cast<std::int64_t>(held);
        }
    }
    flush(true);
}

} // namespace morvex
