#pragma once

// The UTF-8 kernels of the vector paths without VBMI, written over a vector type V of
// 16 or 32 bytes. The file that instantiates them (KernelsAvx2.cpp) is compiled for its
// instruction set and gives them a type of its own, so their code has internal linkage
// and can never be taken for code of the same name compiled for another set.
//
// Tables are looked up 16 entries at a time with a byte shuffle, their rows chained
// (ChainedRows.h).

#include "ChainedRows.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace morvex::utf8vector {

inline constexpr std::size_t kRowCount = 8;

// Shuffles for 8 bytes: expansion, where each byte flagged in the mask takes a
// second slot right after it (from the upper half of a 16-byte input), and
// compaction, which keeps the bytes flagged in the mask, in order; and how many bits
// each mask has.
struct Shuffles {
    std::uint8_t expand[256][16];
    std::uint8_t compact[256][16];
    std::uint8_t count[256];
};

constexpr Shuffles MakeShuffles() {
    Shuffles s{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        unsigned out = 0;
        unsigned kept = 0;
        for (unsigned k = 0; k < 8; ++k) {
            s.expand[mask][out++] = static_cast<std::uint8_t>(k);
            if ((mask >> k & 1) != 0) {
                s.expand[mask][out++] = static_cast<std::uint8_t>(8 + k);
                s.compact[mask][kept++] = static_cast<std::uint8_t>(k);
            }
        }
        s.count[mask] = static_cast<std::uint8_t>(kept);
        for (; out < 16; ++out) {
            s.expand[mask][out] = 0x80; // shuffles in a zero
        }
        for (; kept < 16; ++kept) {
            s.compact[mask][kept] = 0x80;
        }
    }
    return s;
}

inline constexpr Shuffles kShuffles = MakeShuffles();

// Hides a value's origin from the optimiser, which can then not fold it into the
// operations that follow.
template <typename Vec> inline void KeepInRegister(Vec& value) {
    __asm__("" : "+x"(value));
}

// Looks up a chained table of 8 rows at `index` (0 to 127); an index of 128 or more
// gives a value of no meaning, which the caller masks.
template <typename V>
inline typename V::Vec LookUp(const typename V::Vec* rows, typename V::Vec index) {
    const typename V::Vec sixteen = V::Splat(16);
    typename V::Vec result = V::Shuffle(rows[0], index);
    for (std::size_t r = 1; r < kRowCount; ++r) {
        index = V::Sub(index, sixteen);
        // Left as a chain of subtractions: folded into one constant per row, each
        // constant is built anew every step, as the tables fill the registers.
        KeepInRegister(index);
        result = V::Xor(result, V::Shuffle(rows[r], index));
    }
    return result;
}

// Encodes V::kBytes bytes a step. Each byte of 0x80 and above is looked up once, in
// a table of its two-byte form packed into one byte: the lead's distance from C2 in
// the top two bits, the second byte's low six bits below; `marker` stands for a byte
// with another form (a lead above C5, or three bytes), which ends the steps here for
// the portable path to take. Each group of 8 bytes is written as one shuffle of the
// leads and second bytes that leaves out the second slots of the ASCII bytes.
// Returns where it stopped; `out` moves past what it wrote, and up to 8 bytes beyond
// that are overwritten.
template <typename V>
std::size_t Encode(const std::uint8_t* packedRows, std::uint8_t marker, const std::uint8_t* in,
                   std::size_t i, std::size_t n, std::uint8_t*& to) {
    using Vec = typename V::Vec;
    // A copy in a register: a store through a byte pointer could change the caller's.
    std::uint8_t* out = to;
    Vec packed[kRowCount];
    for (std::size_t r = 0; r < kRowCount; ++r) {
        packed[r] = V::Row(packedRows + 16 * r);
    }
    for (; i + V::kBytes <= n; i += V::kBytes) {
        const Vec v = V::Load(in + i);
        const std::uint32_t high = V::TopBits(v);
        if (high == 0) {
            V::Store(out, v);
            out += V::kBytes;
            continue;
        }
        const Vec form = LookUp<V>(packed, V::Sub(v, V::Splat(0x80)));
        if ((V::TopBits(V::Equal(form, V::Splat(marker))) & high) != 0) {
            break;
        }
        const Vec leads =
            V::Select(v, V::Add(V::And(V::ShiftRight6(form), V::Splat(3)), V::Splat(0xC2)), v);
        const Vec seconds = V::Or(V::And(form, V::Splat(0x3F)), V::Splat(0x80));
        for (std::size_t half = 0; half < V::kBytes / 16; ++half) {
            const __m128i a = V::Half(leads, half);
            const __m128i b = V::Half(seconds, half);
            const unsigned lower = high >> (16 * half) & 0xFF;
            const unsigned upper = high >> (16 * half + 8) & 0xFF;
            const __m128i lowerPairs = _mm_unpacklo_epi64(a, b);
            const __m128i upperPairs = _mm_unpackhi_epi64(a, b);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                             _mm_shuffle_epi8(lowerPairs, V::Shuffle16(kShuffles.expand[lower])));
            out += 8 + kShuffles.count[lower];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                             _mm_shuffle_epi8(upperPairs, V::Shuffle16(kShuffles.expand[upper])));
            out += 8 + kShuffles.count[upper];
        }
    }
    to = out;
    return i;
}

inline constexpr std::size_t kLeads = 4;    // C2 to C5
inline constexpr std::size_t kLeadRows = 4; // of 16 characters each

// The target's bytes of the characters whose leads stand in `x` and second bytes in
// `next` (0 where the target lacks one), looked up in each lead's chained rows.
template <typename V>
typename V::Vec LookUpPairs(const typename V::Vec (&table)[kLeads][kLeadRows], typename V::Vec x,
                            typename V::Vec next) {
    using Vec = typename V::Vec;
    // The second byte's low six bits, less 16 a row: the same for every lead.
    Vec index[kLeadRows];
    index[0] = V::And(next, V::Splat(0x3F));
    for (std::size_t r = 1; r < kLeadRows; ++r) {
        index[r] = V::Sub(index[r - 1], V::Splat(16));
        KeepInRegister(index[r]);
    }
    Vec character = V::Splat(0);
    for (std::size_t lead = 0; lead < kLeads; ++lead) {
        const Vec here = V::Equal(x, V::Splat(static_cast<int>(0xC2 + lead)));
        // C2 (the no-break space, §, ° and the like) is the rarest lead in text.
        if (lead == 0 && V::TopBits(here) == 0) {
            continue;
        }
        Vec looked = V::Shuffle(table[lead][0], index[0]);
        for (std::size_t r = 1; r < kLeadRows; ++r) {
            looked = V::Xor(looked, V::Shuffle(table[lead][r], index[r]));
        }
        character = V::Select(character, looked, here);
    }
    return character;
}

// Writes the bytes of `v` whose bits are set in `keep`, in order, 8 at a time; returns
// the place after them (up to 8 bytes beyond it are overwritten).
template <typename V>
std::uint8_t* Compact(typename V::Vec v, std::uint32_t keep, std::uint8_t* out) {
    for (std::size_t half = 0; half < V::kBytes / 16; ++half) {
        const __m128i m = V::Half(v, half);
        const unsigned lowerKeep = keep >> (16 * half) & 0xFF;
        const unsigned upperKeep = keep >> (16 * half + 8) & 0xFF;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(m, V::Shuffle16(kShuffles.compact[lowerKeep])));
        out += kShuffles.count[lowerKeep];
        _mm_storel_epi64(
            reinterpret_cast<__m128i*>(out),
            _mm_shuffle_epi8(_mm_srli_si128(m, 8), V::Shuffle16(kShuffles.compact[upperKeep])));
        out += kShuffles.count[upperKeep];
    }
    return out;
}

// Decodes V::kBytes bytes a step, with the byte after them at hand: every lead byte
// C2 to C5 whose next byte completes a character the target has becomes its byte,
// and the second byte is left out. `rows` holds the 256 entries of the two-byte table
// for those leads, each lead's 64 as four chained rows (ChainRows); a lead's
// characters are looked up by the second byte's low six bits. Starts at `i` and
// stops at a step with a lead byte of another character (C6 to EF), or with a byte of
// 0x80 or more that decodes into no character of the target, which the portable path
// takes (and counts). Returns where the portable code goes on; `out` moves past what
// it wrote, and up to 8 bytes beyond that are overwritten.
template <typename V>
std::size_t Decode(const std::uint8_t* rows, const std::uint8_t* in, std::size_t i, std::size_t n,
                   std::uint8_t*& to) {
    using Vec = typename V::Vec;
    std::uint8_t* out = to;
    Vec table[kLeads][kLeadRows];
    for (std::size_t lead = 0; lead < kLeads; ++lead) {
        for (std::size_t r = 0; r < kLeadRows; ++r) {
            table[lead][r] = V::Row(rows + 64 * lead + 16 * r);
        }
    }
    std::uint32_t dropFirst = 0; // the first byte is the second of a pair before it
    for (; i + V::kBytes + 1 <= n; i += V::kBytes) {
        const Vec x = V::Load(in + i);
        if (V::TopBits(V::Below(V::Sub(x, V::Splat(0xC6)), 0xF0 - 0xC6)) != 0) {
            break;
        }
        const Vec next = V::Load(in + i + 1);
        const Vec pairs = V::And(V::Below(V::Sub(x, V::Splat(0xC2)), kLeads),
                                 V::Equal(V::And(next, V::Splat(0xC0)), V::Splat(0x80)));
        const std::uint64_t high = V::TopBits(x);
        if (V::TopBits(pairs) == 0 && dropFirst == 0) {
            if (high != 0) {
                break; // a byte that is no character, or one the target lacks
            }
            V::Store(out, x);
            out += V::kBytes;
            continue;
        }
        const Vec character = LookUpPairs<V>(table, x, next);
        // A pair whose character the target lacks is copied as it is.
        const Vec known = V::AndNot(V::Equal(character, V::Splat(0)), pairs);
        const std::uint64_t taken = V::TopBits(known);
        if ((high & ~(taken | (taken << 1) | dropFirst)) != 0) {
            break;
        }
        const Vec mixed = V::Select(x, character, known);
        const auto keep = static_cast<std::uint32_t>(~((taken << 1) | dropFirst));
        dropFirst = static_cast<std::uint32_t>(taken >> (V::kBytes - 1));
        out = Compact<V>(mixed, keep, out);
    }
    to = out;
    return i + dropFirst;
}

} // namespace morvex::utf8vector
