#include "ByteMap.h"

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
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        for (std::size_t column = 0; column < 16; ++column) {
            rows_[row][column] = table_[0x80 + row * 16 + column];
        }
    }
}

namespace {

void ApplyScalar(const std::array<std::uint8_t, 256>& table, std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = table[data[i]];
    }
}

#ifdef MORVEX_X86

// For each row r, (byte ^ (0x80 + 16r)) +sat 0x70 keeps the low nibble and clears the
// top bit only for bytes of that row, so the shuffle looks up those bytes and gives 0
// for every other byte; OR-ing the eight rows and the ASCII bytes gives the result.

__attribute__((target("ssse3"))) std::size_t
ApplySsse3(const std::array<std::array<std::uint8_t, 16>, 8>& rows, std::uint8_t* data,
           std::size_t size) {
    __m128i lookup[8];
    __m128i select[8];
    for (int row = 0; row < 8; ++row) {
        lookup[row] = _mm_load_si128(reinterpret_cast<const __m128i*>(rows[row].data()));
        select[row] = _mm_set1_epi8(static_cast<char>(0x80 + 16 * row));
    }
    const __m128i bias = _mm_set1_epi8(0x70);
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        auto* at = reinterpret_cast<__m128i*>(data + i);
        __m128i v = _mm_loadu_si128(at);
        if (_mm_movemask_epi8(v) == 0) {
            continue;
        }
        __m128i result = _mm_andnot_si128(_mm_cmpgt_epi8(zero, v), v);
        for (int row = 0; row < 8; ++row) {
            __m128i index = _mm_adds_epu8(_mm_xor_si128(v, select[row]), bias);
            result = _mm_or_si128(result, _mm_shuffle_epi8(lookup[row], index));
        }
        _mm_storeu_si128(at, result);
    }
    return i;
}

__attribute__((target("avx2"))) std::size_t
ApplyAvx2(const std::array<std::array<std::uint8_t, 16>, 8>& rows, std::uint8_t* data,
          std::size_t size) {
    __m256i lookup[8];
    __m256i select[8];
    for (int row = 0; row < 8; ++row) {
        lookup[row] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(rows[row].data())));
        select[row] = _mm256_set1_epi8(static_cast<char>(0x80 + 16 * row));
    }
    const __m256i bias = _mm256_set1_epi8(0x70);
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(data + i);
        __m256i v = _mm256_loadu_si256(at);
        if (_mm256_movemask_epi8(v) == 0) {
            continue;
        }
        __m256i result = _mm256_andnot_si256(_mm256_cmpgt_epi8(zero, v), v);
        for (int row = 0; row < 8; ++row) {
            __m256i index = _mm256_adds_epu8(_mm256_xor_si256(v, select[row]), bias);
            result = _mm256_or_si256(result, _mm256_shuffle_epi8(lookup[row], index));
        }
        _mm256_storeu_si256(at, result);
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
