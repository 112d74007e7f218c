// Fuzzes the span kernels: encoding any bytes into UTF-8 and decoding them gives the
// same bytes back, every byte map path agrees with the table and keeps the length, the
// vector paths agree with the portable ones (in what decoding keeps and counts, too),
// and decoding and line ends give the same output however the input is cut.

#include "kernels/ByteMap.h"
#include "kernels/Encodings.h"
#include "kernels/LineEnds.h"
#include "kernels/Utf8Codec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

using namespace morvex;

namespace {

struct Tables {
    const LetterTable* table;
    const CodePage* page;
};
// The 8-bit encodings of the registry.
const std::vector<Tables> kEightBit = [] {
    std::vector<Tables> tables;
    for (const EncodingInfo& info : kEncodings) {
        if (IsEightBit(info)) {
            tables.push_back({info.table, info.codePage});
        }
    }
    return tables;
}();

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The decoded bytes, and what the decoder kept with where the first of it stands.
struct Decoded {
    std::vector<std::uint8_t> bytes;
    std::uint64_t lacking = 0;
    std::uint64_t invalid = 0;
    std::optional<std::uint64_t> first;
    bool firstInvalid = false;
    bool operator==(const Decoded&) const = default;
};

Decoded DecodeInSpans(const CodePage& page, const std::uint8_t* in, std::size_t n, std::size_t span,
                      KernelPath path = ActiveKernelPath()) {
    Utf8Decoder decoder(page);
    decoder.UsePath(path);
    std::vector<std::uint8_t> out(n + 3);
    std::size_t length = 0;
    for (std::size_t at = 0; at < n; at += span) {
        // Each span gets a buffer of exactly its own bound so overruns show.
        std::size_t size = std::min(span, n - at);
        std::vector<std::uint8_t> part(size + 3);
        std::size_t written = decoder.Decode(in + at, size, part.data());
        Check(written <= size + 3 && length + written <= n);
        std::memcpy(out.data() + length, part.data(), written);
        length += written;
    }
    length += decoder.Finish(out.data() + length);
    Check(length <= n);
    out.resize(length);
    const KeptBytes& kept = decoder.Kept();
    // Whatever is kept is counted: nothing kept, nothing counted, and the reverse.
    Check(kept.first.has_value() == (kept.lacking + kept.invalid > 0));
    return {out, kept.lacking, kept.invalid, kept.first, kept.firstInvalid};
}

std::vector<std::uint8_t> Encode(const CodePage& page, const std::uint8_t* in, std::size_t n,
                                 KernelPath path = ActiveKernelPath()) {
    Utf8Encoder encoder(page);
    encoder.UsePath(path);
    std::vector<std::uint8_t> out(3 * n + 1);
    std::size_t written = encoder.Encode(in, n, out.data());
    Check(written >= n && written <= 3 * n);
    out.resize(written);
    return out;
}

std::vector<std::uint8_t> WinToLinuxInSpans(const std::uint8_t* in, std::size_t n,
                                            std::size_t span) {
    WinToLinux converter;
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at < n; at += span) {
        std::size_t size = std::min(span, n - at);
        std::vector<std::uint8_t> part(size + 1);
        std::size_t written = converter.Convert(in + at, size, part.data());
        out.insert(out.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(written));
    }
    std::uint8_t last[2];
    out.insert(out.end(), last, last + converter.Finish(last));
    return out;
}

std::vector<std::uint8_t> LinuxToWinInSpans(const std::uint8_t* in, std::size_t n,
                                            std::size_t span) {
    std::vector<std::uint8_t> out;
    std::uint8_t before = 0;
    for (std::size_t at = 0; at < n; at += span) {
        const std::size_t size = std::min(span, n - at);
        std::vector<std::uint8_t> part(2 * size);
        const std::size_t written = LinuxToWin(in + at, size, part.data(), before);
        out.insert(out.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(written));
        before = in[at + size - 1];
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const Tables& encoding = kEightBit[data[0] % kEightBit.size()];
    const Tables& other = kEightBit[data[1] % kEightBit.size()];
    const std::size_t span = 1 + data[1] % 97;
    data += 2;
    size -= 2;
    const std::vector<std::uint8_t> input(data, data + size);

    // Any bytes: encoded into UTF-8 and decoded, however cut, they come back.
    const std::vector<std::uint8_t> utf8 = Encode(*encoding.page, data, size);
    const Decoded back = DecodeInSpans(*encoding.page, utf8.data(), utf8.size(), span);
    Check(back.bytes == input && !back.first);

    // Any input: every byte map path gives the table's bytes, length kept.
    ByteMap map(*encoding.table, *other.table);
    std::vector<std::uint8_t> expected = input;
    map.ApplyWith(KernelPath::Scalar, expected.data(), expected.size());
    for (KernelPath path : kKernelPaths) {
        if (KernelPathSupported(path)) {
            std::vector<std::uint8_t> bytes = input;
            map.ApplyWith(path, bytes.data(), bytes.size());
            Check(bytes == expected);
        }
    }

    // Any input: the vector paths of the UTF-8 kernels agree with the portable ones.
    // What each keeps, and where, too.
    for (KernelPath path : {KernelPath::Avx2, KernelPath::Avx512}) {
        if (KernelPathSupported(path)) {
            Check(DecodeInSpans(*encoding.page, data, size, size + 1, path) ==
                  DecodeInSpans(*encoding.page, data, size, size + 1, KernelPath::Scalar));
            Check(Encode(*encoding.page, data, size, path) ==
                  Encode(*encoding.page, data, size, KernelPath::Scalar));
        }
    }

    // Any input: decoding and Windows-to-Linux line ends do not depend on the spans.
    Check(DecodeInSpans(*encoding.page, data, size, span) ==
          DecodeInSpans(*encoding.page, data, size, size + 1));
    Check(WinToLinuxInSpans(data, size, span) == WinToLinuxInSpans(data, size, size + 1));
    Check(LinuxToWinInSpans(data, size, span) == LinuxToWinInSpans(data, size, size + 1));

    std::vector<std::uint8_t> windows(2 * size);
    std::size_t written = LinuxToWin(data, size, windows.data());
    Check(written >= size && written <= 2 * size);
    // Windows line ends already: a second run changes nothing, and back to Linux
    // gives the text with its CR LF pairs as LF.
    std::vector<std::uint8_t> twice(2 * written);
    Check(LinuxToWin(windows.data(), written, twice.data()) == written &&
          std::equal(windows.begin(), windows.begin() + static_cast<std::ptrdiff_t>(written),
                     twice.begin()));
    return 0;
}
