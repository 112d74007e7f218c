// The AVX2 path: 32 bytes a step. This file alone is compiled with AVX2; everything
// in it but its row of steps has internal linkage, so that no code compiled for AVX2
// can be taken for code of the same name that runs on every CPU.
#include "ByteMapVector.h"
#include "KernelSteps.h"
#include "Utf8Vector.h"

namespace morvex {

namespace {

struct Avx2 {
    using Vec = __m256i;
    static constexpr std::size_t kBytes = 32;

    static Vec Load(const std::uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void Store(std::uint8_t* p, Vec v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    // A row of 16 in both lanes: the byte shuffle looks up within a lane.
    static Vec Row(const std::uint8_t* p) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static __m128i Shuffle16(const std::uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static Vec Splat(int byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
    static Vec Add(Vec a, Vec b) { return _mm256_add_epi8(a, b); }
    static Vec Sub(Vec a, Vec b) { return _mm256_sub_epi8(a, b); }
    static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
    static Vec AndNot(Vec a, Vec b) { return _mm256_andnot_si256(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    static Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
    static Vec Equal(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
    // All ones where v < limit, as unsigned bytes.
    static Vec Below(Vec v, int limit) {
        return _mm256_cmpeq_epi8(_mm256_min_epu8(v, Splat(limit - 1)), v);
    }
    static Vec ShiftRight6(Vec v) { return _mm256_srli_epi16(v, 6); }
    static Vec Shuffle(Vec table, Vec index) { return _mm256_shuffle_epi8(table, index); }
    // b where the top bit of `select` is set, else a.
    static Vec Select(Vec a, Vec b, Vec select) { return _mm256_blendv_epi8(a, b, select); }
    static std::uint32_t TopBits(Vec v) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    }
    static __m128i Half(Vec v, std::size_t half) {
        return half == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1);
    }
};

std::size_t MapBytes(const ByteMapTables& tables, std::uint8_t* data, std::size_t size) {
    return bytemapvector::MapBytes<Avx2>(tables.rows, data, size);
}

std::size_t EncodeUtf8(const Utf8EncoderTables& tables, const std::uint8_t* in, std::size_t i,
                       std::size_t n, std::uint8_t*& out) {
    return utf8vector::Encode<Avx2>(tables.packedRows, tables.marker, in, i, n, out);
}

std::size_t DecodeUtf8(const Utf8DecoderTables& tables, const std::uint8_t* in, std::size_t i,
                       std::size_t n, std::uint8_t*& out) {
    return utf8vector::Decode<Avx2>(tables.twoByteRows, in, i, n, out);
}

} // namespace

const KernelSteps kAvx2Steps = {
    .mapBytes = MapBytes, .encodeUtf8 = EncodeUtf8, .decodeUtf8 = DecodeUtf8};

} // namespace morvex
