// The SSSE3 path: 16 bytes a step. This file alone is compiled with SSSE3; everything
// in it but its row of steps has internal linkage, as in KernelsAvx2.cpp. Its UTF-8
// kernels are the portable ones (a form of the AVX2 kernels at 16 bytes a step
// measured slower).
#include "ByteMapVector.h"
#include "KernelSteps.h"

#include <immintrin.h>

namespace morvex {

namespace {

struct Ssse3 {
    using Vec = __m128i;
    static constexpr std::size_t kBytes = 16;

    static Vec Load(const std::uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static void Store(std::uint8_t* p, Vec v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    static Vec Row(const std::uint8_t* p) { return Load(p); }
    static Vec Splat(int byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
    static Vec Sub(Vec a, Vec b) { return _mm_sub_epi8(a, b); }
    static Vec Xor(Vec a, Vec b) { return _mm_xor_si128(a, b); }
    static Vec Shuffle(Vec table, Vec index) { return _mm_shuffle_epi8(table, index); }
    // b where the top bit of `select` is set, else a (SSSE3 has no blend).
    static Vec Select(Vec a, Vec b, Vec select) {
        const Vec mask = _mm_cmplt_epi8(select, _mm_setzero_si128());
        return _mm_or_si128(_mm_and_si128(mask, b), _mm_andnot_si128(mask, a));
    }
    static std::uint32_t TopBits(Vec v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }
};

std::size_t MapBytes(const ByteMapTables& tables, std::uint8_t* data, std::size_t size) {
    return bytemapvector::MapBytes<Ssse3>(tables.rows, data, size);
}

} // namespace

const KernelSteps kSsse3Steps = {.mapBytes = MapBytes};

} // namespace morvex
