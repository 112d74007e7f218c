// The AVX-512 path (F, BW, VBMI, VBMI2, with BMI2): 64 bytes a step, tables of 128
// entries looked up by one two-table permute, output compressed by a mask.
#include "KernelSteps.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace morvex {

#if defined(__x86_64__)

namespace {

#define MORVEX_VBMI2 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi2,popcnt")))

// GCC 12 takes the placeholder operands inside some AVX-512 intrinsics for
// uninitialised variables (its bug 105593); they are not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Encodes 64 bytes a step: looks up both bytes of every byte's form, interleaves them
// into two rows of 64 slots and compresses away the second slots of the ASCII bytes.
// Starts at `i` and stops at a window with a byte of a three-byte form, which the
// portable path takes. Returns where it stopped; `out` moves past what it wrote.
MORVEX_VBMI2 std::size_t EncodeUtf8(const Utf8EncoderTables& tables, const std::uint8_t* in,
                                    std::size_t i, std::size_t n, std::uint8_t*& out) {
    const __m512i longLow = _mm512_load_si512(tables.longForms);
    const __m512i longHigh = _mm512_load_si512(tables.longForms + 64);
    const __m512i firstLow = _mm512_load_si512(tables.firstBytes);
    const __m512i firstHigh = _mm512_load_si512(tables.firstBytes + 64);
    const __m512i secondLow = _mm512_load_si512(tables.secondBytes);
    const __m512i secondHigh = _mm512_load_si512(tables.secondBytes + 64);
    alignas(64) std::uint8_t lowerOrder[64];
    alignas(64) std::uint8_t upperOrder[64];
    for (std::size_t k = 0; k < 32; ++k) {
        lowerOrder[2 * k] = static_cast<std::uint8_t>(k);
        lowerOrder[2 * k + 1] = static_cast<std::uint8_t>(64 + k);
        upperOrder[2 * k] = static_cast<std::uint8_t>(32 + k);
        upperOrder[2 * k + 1] = static_cast<std::uint8_t>(96 + k);
    }
    const __m512i lower = _mm512_load_si512(lowerOrder);
    const __m512i upper = _mm512_load_si512(upperOrder);
    for (; i + 64 <= n; i += 64) {
        const __m512i v = _mm512_loadu_si512(in + i);
        const __mmask64 high = _mm512_movepi8_mask(v);
        if (high == 0) {
            _mm512_storeu_si512(out, v);
            out += 64;
            continue;
        }
        const __m512i longs =
            _mm512_maskz_mov_epi8(high, _mm512_permutex2var_epi8(longLow, v, longHigh));
        if (_mm512_test_epi8_mask(longs, longs) != 0) {
            break;
        }
        const __m512i first =
            _mm512_mask_blend_epi8(high, v, _mm512_permutex2var_epi8(firstLow, v, firstHigh));
        const __m512i second =
            _mm512_maskz_mov_epi8(high, _mm512_permutex2var_epi8(secondLow, v, secondHigh));
        const std::uint64_t twoBytes = _mm512_test_epi8_mask(second, second);
        // Each half of the input makes one row; 64 bytes are stored a row, fewer kept,
        // and the output has room for twice the input.
        const std::uint64_t keepLower =
            0x5555555555555555ULL | _pdep_u64(twoBytes, 0xAAAAAAAAAAAAAAAAULL);
        const std::uint64_t keepUpper =
            0x5555555555555555ULL | _pdep_u64(twoBytes >> 32, 0xAAAAAAAAAAAAAAAAULL);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(
                                     keepLower, _mm512_permutex2var_epi8(first, lower, second)));
        out += _mm_popcnt_u64(keepLower);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(
                                     keepUpper, _mm512_permutex2var_epi8(first, upper, second)));
        out += _mm_popcnt_u64(keepUpper);
    }
    return i;
}

// Decodes 64 bytes a step, with the byte after them at hand: every lead byte C2 to C5
// whose next byte completes a character the target has becomes its byte, and the
// second byte is compressed away. Starts at `i` and stops at a window with a lead byte
// of another character (C6 to EF), or with a byte of 0x80 or more that decodes into no
// character of the target, which the portable path takes (and counts). Returns where
// the portable code goes on.
MORVEX_VBMI2 std::size_t DecodeUtf8(const Utf8DecoderTables& tables, const std::uint8_t* in,
                                    std::size_t i, std::size_t n, std::uint8_t*& out) {
    const __m512i table0 = _mm512_load_si512(tables.twoByte);
    const __m512i table1 = _mm512_load_si512(tables.twoByte + 64);
    const __m512i table2 = _mm512_load_si512(tables.twoByte + 128);
    const __m512i table3 = _mm512_load_si512(tables.twoByte + 192);
    const __m512i firstLead = _mm512_set1_epi8(static_cast<char>(0xC2));
    const __m512i otherLead = _mm512_set1_epi8(static_cast<char>(0xC6));
    const __m512i four = _mm512_set1_epi8(4);
    const __m512i otherLeads = _mm512_set1_epi8(0xF0 - 0xC6);
    const __m512i three = _mm512_set1_epi8(3);
    const __m512i continuation = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i sixtyFour = _mm512_set1_epi8(64);
    const __m512i low6 = _mm512_set1_epi8(0x3F);
    std::uint64_t dropFirst = 0; // the first byte is the second of a pair before it
    for (; i + 65 <= n; i += 64) {
        const __m512i x = _mm512_loadu_si512(in + i);
        if (_mm512_cmplt_epu8_mask(_mm512_sub_epi8(x, otherLead), otherLeads) != 0) {
            break;
        }
        const __m512i next = _mm512_loadu_si512(in + i + 1);
        const __m512i leadIndex = _mm512_sub_epi8(x, firstLead);
        const __mmask64 leads = _mm512_cmplt_epu8_mask(leadIndex, four);
        const __mmask64 seconds =
            _mm512_cmplt_epu8_mask(_mm512_sub_epi8(next, continuation), sixtyFour);
        std::uint64_t pairs = leads & seconds;
        const std::uint64_t high = _mm512_movepi8_mask(x);
        if (pairs == 0 && dropFirst == 0) {
            if (high != 0) {
                break; // a byte that is no character, or one the target lacks
            }
            _mm512_storeu_si512(out, x);
            out += 64;
            continue;
        }
        // (lead - C2) * 64 + (next & 3F): entries 0 to 255 of the two-byte table.
        const __m512i index = _mm512_or_si512(
            _mm512_slli_epi16(_mm512_and_si512(leadIndex, three), 6), _mm512_and_si512(next, low6));
        const __mmask64 upperHalf = _mm512_movepi8_mask(index);
        const __m512i character =
            _mm512_mask_blend_epi8(upperHalf, _mm512_permutex2var_epi8(table0, index, table1),
                                   _mm512_permutex2var_epi8(table2, index, table3));
        pairs &= _mm512_test_epi8_mask(character, character);
        if ((high & ~(pairs | (pairs << 1) | dropFirst)) != 0) {
            break;
        }
        const std::uint64_t keep = ~((pairs << 1) | dropFirst);
        dropFirst = pairs >> 63;
        const __m512i mixed = _mm512_mask_blend_epi8(pairs, x, character);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, mixed));
        out += _mm_popcnt_u64(keep);
    }
    return i + dropFirst;
}

// With VBMI one two-table permute looks up all 128 upper entries for 64 bytes at
// once; a masked store writes back only the bytes of 0x80 and above.
MORVEX_VBMI2 std::size_t MapBytes(const ByteMapTables& tables, std::uint8_t* data,
                                  std::size_t size) {
    const __m512i lower = _mm512_load_si512(tables.table + 0x80);
    const __m512i upper = _mm512_load_si512(tables.table + 0xC0);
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

// CR LF into LF, 64 bytes a step: the CRs an LF follows are compressed away. Stops
// where fewer than 65 bytes are left (the byte after a window is looked at); returns
// where it stopped, `o` moved past what it wrote.
MORVEX_VBMI2 std::size_t CrLfToLf(const std::uint8_t* in, std::size_t n, std::uint8_t*& o) {
    const __m512i cr = _mm512_set1_epi8('\r');
    const __m512i lf = _mm512_set1_epi8('\n');
    std::size_t i = 0;
    for (; i + 65 <= n; i += 64) {
        const __m512i v = _mm512_loadu_si512(in + i);
        const __mmask64 drop = _mm512_cmpeq_epi8_mask(v, cr) &
                               _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(in + i + 1), lf);
        if (drop == 0) {
            _mm512_storeu_si512(o, v);
            o += 64;
            continue;
        }
        const __mmask64 keep = ~drop;
        const auto count = static_cast<unsigned>(_mm_popcnt_u64(keep));
        _mm512_mask_storeu_epi8(o, _bzhi_u64(~std::uint64_t{0}, count),
                                _mm512_maskz_compress_epi8(keep, v));
        o += count;
    }
    return i;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace

const KernelSteps kAvx512Steps = {
    .mapBytes = MapBytes, .encodeUtf8 = EncodeUtf8, .decodeUtf8 = DecodeUtf8, .crLfToLf = CrLfToLf};

#else

const KernelSteps kAvx512Steps = {};

#endif

} // namespace morvex
