#include "FileKernels.h"

#include "ByteMap.h"
#include "Utf8Codec.h"

#include <algorithm>
#include <array>

namespace morvex {

void ReportProgress(Conversion& conversion, std::int64_t written) {
    ProgressView& view = conversion.View;
    ProgressCounter& file = conversion.FileProgress;
    file.done += written;
    file.percent = RoundedPercent(file.done, file.total);
    int shown = GaugeValue(file.percent);
    view.SetFileGauge(shown);
    if (conversion.DirectoryRun) {
        ProgressCounter& total = conversion.TotalProgress;
        total.done += written;
        total.percent = RoundedPercent(total.done, total.total);
        shown = GaugeValue(total.percent);
        view.SetTotalGauge(shown);
    }
    view.SetTitle(ProgressTitle(shown));
    view.ProcessPendingMessages();
}

namespace {

// Reads the input a chunk at a time and hands it to `convert` in spans that never
// cross a block boundary; `convert` writes a span's output at the pointer it is given
// and returns its length. The chunk's output is written at once, then progress is
// reported for each block the chunk completed, with the bytes written for that block:
// the same figures as reading and writing one block at a time.
template <typename ConvertSpan>
void StreamBlocks(Conversion& conversion, std::uint8_t* out, ConvertSpan convert) {
    std::array<std::int64_t, kChunkSize / kBlockSize + 2> completed{};
    std::uint8_t* in = conversion.BlockBuffer.data();
    std::size_t blockRead = 0;     // input bytes of the current block so far
    std::int64_t blockWritten = 0; // output bytes of the current block so far
    for (;;) {
        const std::size_t n = conversion.InputFile.Read(in, kChunkSize);
        const bool end = n < kChunkSize;
        std::size_t blocks = 0;
        std::size_t length = 0;
        for (std::size_t at = 0; at < n;) {
            std::size_t size = std::min(kBlockSize - blockRead, n - at);
            std::size_t written = convert(in + at, size, out + length);
            length += written;
            blockWritten += static_cast<std::int64_t>(written);
            blockRead += size;
            at += size;
            if (blockRead == kBlockSize) {
                completed[blocks++] = blockWritten;
                blockRead = 0;
                blockWritten = 0;
            }
        }
        if (end && blockRead > 0) {
            completed[blocks++] = blockWritten; // the last block, shorter than the others
        }
        conversion.OutputFile.Write(out, length);
        for (std::size_t block = 0; block < blocks; ++block) {
            ReportProgress(conversion, completed[block]);
        }
        if (end) {
            return;
        }
    }
}

} // namespace

void ConvertSingleByte(Conversion& conversion, const LetterTable& source,
                       const LetterTable& target) {
    const ByteMap map(source, target);
    // In place: each block's output takes the place of its input.
    StreamBlocks(conversion, conversion.BlockBuffer.data(),
                 [&map](std::uint8_t* block, std::size_t size, std::uint8_t*) {
                     map.Apply(block, size);
                     return size;
                 });
}

void EncodeUtf8(Conversion& conversion, const CodePage& source) {
    const Utf8Encoder encoder(source);
    StreamBlocks(conversion, conversion.OutputBuffer.data(),
                 [&encoder](const std::uint8_t* block, std::size_t size, std::uint8_t* out) {
                     return encoder.Encode(block, size, out);
                 });
}

namespace {

void StreamDecoding(Conversion& conversion, Utf8Decoder& decoder) {
    StreamBlocks(conversion, conversion.OutputBuffer.data(),
                 [&decoder](const std::uint8_t* block, std::size_t size, std::uint8_t* out) {
                     return decoder.Decode(block, size, out);
                 });
    // The start of a sequence that the file ends in is copied as it is.
    std::uint8_t* out = conversion.OutputBuffer.data();
    if (std::size_t held = decoder.Finish(out); held > 0) {
        conversion.OutputFile.Write(out, held);
        ReportProgress(conversion, static_cast<std::int64_t>(held));
    }
}

} // namespace

void DecodeUtf8(Conversion& conversion, const CodePage& target) {
    Utf8Decoder decoder(target);
    StreamDecoding(conversion, decoder);
}

void DecodeUtf8ToAscii(Conversion& conversion, const LetterTable& ascii) {
    Utf8Decoder decoder(ascii);
    StreamDecoding(conversion, decoder);
}

} // namespace morvex
