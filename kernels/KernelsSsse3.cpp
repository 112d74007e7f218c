// The SSSE3 path: 16 bytes a step. Its UTF-8 kernels are the portable ones (a form of
// the AVX2 kernels at 16 bytes a step measured slower).
#include "KernelSteps.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace morvex {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// The rows of the upper half are chained (ChainRows): row r is looked up at
// byte - 0x80 - 16r, which is below 16 for the bytes of row r, on to 127 for those of
// the rows above it and has its top bit set (the shuffle gives 0) for the rows below;
// XOR-ing the eight lookups leaves the entry of each byte's own row. ASCII bytes give
// values of no meaning there and are kept as they are.
__attribute__((target("ssse3"))) std::size_t MapBytes(const ByteMapTables& tables,
                                                      std::uint8_t* data, std::size_t size) {
    __m128i lookup[8];
    for (std::size_t row = 0; row < 8; ++row) {
        lookup[row] =
            _mm_load_si128(reinterpret_cast<const __m128i*>(tables.rows.data() + 16 * row));
    }
    const __m128i sixteen = _mm_set1_epi8(16);
    const __m128i top = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        auto* at = reinterpret_cast<__m128i*>(data + i);
        const __m128i v = _mm_loadu_si128(at);
        if (_mm_movemask_epi8(v) == 0) {
            continue;
        }
        __m128i index = _mm_sub_epi8(v, top);
        __m128i looked = _mm_shuffle_epi8(lookup[0], index);
        for (std::size_t row = 1; row < 8; ++row) {
            index = _mm_sub_epi8(index, sixteen);
            looked = _mm_xor_si128(looked, _mm_shuffle_epi8(lookup[row], index));
        }
        const __m128i high = _mm_cmplt_epi8(v, zero);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(high, looked), _mm_andnot_si128(high, v)));
    }
    return i;
}

} // namespace

const KernelSteps kSsse3Steps = {.mapBytes = MapBytes};

#else

const KernelSteps kSsse3Steps = {};

#endif

} // namespace morvex
