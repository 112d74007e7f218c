// Fuzzes the span kernels: encoding then decoding returns any text of ASCII and
// the 40 letters, every byte map path agrees with the table and keeps the length,
// and decoding and line ends give the same output however the input is cut.

#include "kernels/ByteMap.h"
#include "kernels/LetterTables.h"
#include "kernels/Utf8Codec.h"
#include "tools/LineEnds.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace morvex;

namespace {

const LetterTable* const kTables[] = {&kWindows1250Table, &kLatin2Table, &kIso88592Table,
                                      &kKamenickyTable,   &kKoi8CsTable, &kMacCeTable};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::vector<std::uint8_t> DecodeInSpans(const LetterTable& table, const std::uint8_t* in,
                                        std::size_t n, std::size_t span) {
    Utf8Decoder decoder(table);
    std::vector<std::uint8_t> out(n + 1);
    std::size_t length = 0;
    for (std::size_t at = 0; at < n; at += span) {
        // Each span gets a buffer of exactly its own bound so overruns show.
        std::size_t size = std::min(span, n - at);
        std::vector<std::uint8_t> part(size + 1);
        std::size_t written = decoder.Decode(in + at, size, part.data());
        Check(written <= size + 1);
        std::memcpy(out.data() + length, part.data(), written);
        length += written;
    }
    length += decoder.Finish(out.data() + length);
    out.resize(length);
    return out;
}

std::vector<std::uint8_t> WinToLinuxInSpans(const std::uint8_t* in, std::size_t n,
                                            std::size_t span) {
    WinToLinux converter;
    std::vector<std::uint8_t> out;
    for (std::size_t at = 0; at < n; at += span) {
        std::size_t size = std::min(span, n - at);
        std::vector<std::uint8_t> part(size);
        std::size_t written = converter.Convert(in + at, size, part.data());
        out.insert(out.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(written));
    }
    std::uint8_t last = 0;
    if (converter.Finish(&last) == 1) {
        out.push_back(last);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const LetterTable& table = *kTables[data[0] % 6];
    const LetterTable& other = *kTables[data[1] % 6];
    const std::size_t span = 1 + data[1] % 97;
    data += 2;
    size -= 2;

    // Encode then decode: ASCII and the letters come back as they were.
    if (&table == &kWindows1250Table || &table == &kIso88592Table) {
        std::vector<std::uint8_t> text(data, data + size);
        for (std::uint8_t& b : text) {
            if (b >= 0x80) {
                b = table[b % kLetterCount];
            }
        }
        std::vector<std::uint8_t> utf8(2 * size);
        utf8.resize(Utf8Encoder(table).Encode(text.data(), size, utf8.data()));
        Check(DecodeInSpans(table, utf8.data(), utf8.size(), span) == text);
    }

    // Any input: every byte map path gives the table's bytes, length kept.
    ByteMap map(table, other);
    std::vector<std::uint8_t> expected(data, data + size);
    map.ApplyWith(KernelPath::Scalar, expected.data(), expected.size());
    for (KernelPath path : kKernelPaths) {
        if (KernelPathSupported(path)) {
            std::vector<std::uint8_t> bytes(data, data + size);
            map.ApplyWith(path, bytes.data(), bytes.size());
            Check(bytes == expected);
        }
    }

    // Any input: the vector paths of the UTF-8 kernels agree with the portable ones.
    if (KernelPathSupported(KernelPath::Avx512)) {
        Utf8Decoder vector(table);
        vector.UsePath(KernelPath::Avx512);
        Utf8Decoder portable(table);
        portable.UsePath(KernelPath::Scalar);
        std::vector<std::uint8_t> a(size + 1), b(size + 1);
        std::size_t na = vector.Decode(data, size, a.data());
        std::size_t nb = portable.Decode(data, size, b.data());
        na += vector.Finish(a.data() + na);
        nb += portable.Finish(b.data() + nb);
        Check(na == nb &&
              std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(na), b.begin()));
        Utf8Encoder encoder(table);
        encoder.UsePath(KernelPath::Avx512);
        Utf8Encoder portableEncoder(table);
        portableEncoder.UsePath(KernelPath::Scalar);
        std::vector<std::uint8_t> ea(2 * size), eb(2 * size);
        std::size_t ma = encoder.Encode(data, size, ea.data());
        Check(ma == portableEncoder.Encode(data, size, eb.data()) &&
              std::equal(ea.begin(), ea.begin() + static_cast<std::ptrdiff_t>(ma), eb.begin()));
    }

    // Any input: decoding and Windows-to-Linux line ends do not depend on the spans.
    Check(DecodeInSpans(table, data, size, span) == DecodeInSpans(table, data, size, size + 1));
    Check(WinToLinuxInSpans(data, size, span) == WinToLinuxInSpans(data, size, size + 1));

    std::vector<std::uint8_t> windows(2 * size);
    std::size_t written = LinuxToWin(data, size, windows.data());
    Check(written >= size && written <= 2 * size);
    std::vector<std::uint8_t> encoded(2 * size);
    Check(Utf8Encoder(table).Encode(data, size, encoded.data()) <= 2 * size);
    return 0;
}
