// Each kernel on each kernel path this CPU has, in memory: no disk, no page cache,
// so a kernel that slows down shows even where a whole conversion waits for I/O.
// The text is bench/seed.txt grown to 16 MiB, in Windows 1250 and in UTF-8.
//
//   kernel_bench [--benchmark_filter=REGEX] ...   (Google Benchmark's options)

#include "kernels/ByteMap.h"
#include "kernels/KernelPath.h"
#include "kernels/LineEnds.h"
#include "kernels/Utf8Codec.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace morvex;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kTextSize = 16 << 20;
// The kernels' own span: the file job hands them one block at a time.
constexpr std::size_t kSpan = 31440;

Bytes Grow(const Bytes& seed) {
    Bytes text;
    text.reserve(kTextSize + seed.size());
    while (text.size() < kTextSize) {
        text.insert(text.end(), seed.begin(), seed.end());
    }
    text.resize(kTextSize);
    return text;
}

const Bytes& Utf8Text() {
    static const Bytes text = [] {
        std::ifstream in(MORVEX_SEED_PATH, std::ios::binary);
        return Grow(Bytes(std::istreambuf_iterator<char>(in), {}));
    }();
    return text;
}

const Bytes& WindowsText() {
    static const Bytes text = [] {
        Utf8Decoder decoder(kCodePageW);
        Bytes out(Utf8Text().size() + 1);
        std::size_t n = decoder.Decode(Utf8Text().data(), Utf8Text().size(), out.data());
        out.resize(n + decoder.Finish(out.data() + n));
        return Grow(out);
    }();
    return text;
}

// Runs `convert(in, n, out)` over the text span by span, and reports input bytes.
template <typename Convert>
void Spans(benchmark::State& state, const Bytes& text, std::size_t growth, Convert convert) {
    Bytes out(kSpan * growth + 1);
    for (auto _ : state) {
        for (std::size_t at = 0; at < text.size(); at += kSpan) {
            const std::size_t n = std::min(kSpan, text.size() - at);
            benchmark::DoNotOptimize(convert(text.data() + at, n, out.data()));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ByteMapWL(benchmark::State& state, KernelPath path) {
    const ByteMap map(kWindows1250Table, kLatin2Table);
    Spans(state, WindowsText(), 1, [&](const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
        std::copy(in, in + n, out); // the file job maps its read buffer in place
        map.ApplyWith(path, out, n);
        return n;
    });
}

void EncodeWU(benchmark::State& state, KernelPath path) {
    Utf8Encoder encoder(kCodePageW);
    encoder.UsePath(path);
    Spans(state, WindowsText(), 3, [&](const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
        return encoder.Encode(in, n, out);
    });
}

void DecodeUW(benchmark::State& state, KernelPath path) {
    Utf8Decoder decoder(kCodePageW);
    decoder.UsePath(path);
    Spans(state, Utf8Text(), 1, [&](const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
        return decoder.Decode(in, n, out);
    });
}

void LinuxToWinLines(benchmark::State& state) {
    Spans(state, WindowsText(), 3, [](const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
        return LinuxToWin(in, n, out);
    });
}

void WinToLinuxLines(benchmark::State& state) {
    static const Bytes crlf = [] {
        Bytes text(2 * WindowsText().size());
        text.resize(LinuxToWin(WindowsText().data(), WindowsText().size(), text.data()));
        return text;
    }();
    WinToLinux converter;
    Spans(state, crlf, 1, [&](const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
        return converter.Convert(in, n, out);
    });
}

} // namespace

int main(int argc, char** argv) {
    for (KernelPath path : kKernelPaths) {
        const std::string name(KernelPathName(path));
        if (!KernelPathSupported(path)) {
            std::printf("kernel path %s: not on this CPU, skipped\n", name.c_str());
            continue;
        }
        benchmark::RegisterBenchmark(("ByteMap W->L/" + name).c_str(), ByteMapWL, path);
        benchmark::RegisterBenchmark(("Encode W->U/" + name).c_str(), EncodeWU, path);
        benchmark::RegisterBenchmark(("Decode U->W/" + name).c_str(), DecodeUW, path);
    }
    // The line-end kernels have one path, on SSE2.
    benchmark::RegisterBenchmark("LinuxToWin LF->CRLF", LinuxToWinLines);
    benchmark::RegisterBenchmark("WinToLinux CRLF->LF", WinToLinuxLines);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
