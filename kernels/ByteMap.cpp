#include "ByteMap.h"

#include "ChainedRows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MORVEX_X86 1
#endif

namespace morvex {

ByteMap::ByteMap(const LetterTable& source, const LetterTable& target) {
    for (std::size_t b = 0; b < table_.size(); ++b) {
        table_[b] = static_cast<std::uint8_t>(b);
    }
    for (std::size_t p = 0; p < kLetterCount; ++p) {
        table_[source[p]] = target[p];
    }
    ChainRows(table_.data() + 0x80, rows_.data());
}

namespace {

void ApplyScalar(const std::array<std::uint8_t, 256>& table, std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = table[data[i]];
    }
}

#ifdef MORVEX_X86

// The rows of the upper half are chained (ChainRows): row r is looked up at
// byte - 0x80 - 16r, which is below 16 for the bytes of row r, on to 127 for those of
// the rows above it and has its top bit set (the shuffle gives 0) for the rows below;
// XOR-ing the eight lookups leaves the entry of each byte's own row. ASCII bytes give
// values of no meaning there and are kept as they are.

__attribute__((target("ssse3"))) std::size_t ApplySsse3(const std::array<std::uint8_t, 128>& rows,
                                                        std::uint8_t* data, std::size_t size) {
    __m128i lookup[8];
    for (std::size_t row = 0; row < 8; ++row) {
        lookup[row] = _mm_load_si128(reinterpret_cast<const __m128i*>(rows.data() + 16 * row));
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

__attribute__((target("avx2"))) std::size_t ApplyAvx2(const std::array<std::uint8_t, 128>& rows,
                                                      std::uint8_t* data, std::size_t size) {
    __m256i lookup[8];
    for (std::size_t row = 0; row < 8; ++row) {
        lookup[row] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(rows.data() + 16 * row)));
    }
    const __m256i sixteen = _mm256_set1_epi8(16);
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80));
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(data + i);
        const __m256i v = _mm256_loadu_si256(at);
        if (_mm256_movemask_epi8(v) == 0) {
            continue;
        }
        __m256i index = _mm256_sub_epi8(v, top);
        __m256i looked = _mm256_shuffle_epi8(lookup[0], index);
        for (std::size_t row = 1; row < 8; ++row) {
            index = _mm256_sub_epi8(index, sixteen);
            looked = _mm256_xor_si256(looked, _mm256_shuffle_epi8(lookup[row], index));
        }
        _mm256_storeu_si256(at, _mm256_blendv_epi8(v, looked, v));
    }
    return i;
}

// With VBMI one two-table permute looks up all 128 upper entries for 64 bytes at
// once; a masked store writes back only the bytes of 0x80 and above.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t
ApplyAvx512Vbmi(const std::array<std::uint8_t, 256>& table, std::uint8_t* data, std::size_t size) {
    const __m512i lower = _mm512_loadu_si512(table.data() + 0x80);
    const __m512i upper = _mm512_loadu_si512(table.data() + 0xC0);
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        __m512i v = _mm512_loadu_si512(data + i);
        __mmask64 high = _mm512_movepi8_mask(v);
        if (high != 0) {
            _mm512_mask_storeu_epi8(data + i, high, _mm512_permutex2var_epi8(lower, v, upper));
        }
    }
    return i;
}

#endif

} // namespace

void ByteMap::ApplyWith(KernelPath path, std::uint8_t* data, std::size_t size) const {
    std::size_t done = 0;
#ifdef MORVEX_X86
    if (path == KernelPath::Avx512) {
        done = ApplyAvx512Vbmi(table_, data, size);
    } else if (path == KernelPath::Avx2) {
        done = ApplyAvx2(rows_, data, size);
    } else if (path == KernelPath::Ssse3) {
        done = ApplySsse3(rows_, data, size);
    }
#else
    (void)path;
#endif
    ApplyScalar(table_, data + done, size - done);
}

} // namespace morvex
