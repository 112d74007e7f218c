#include "Utf8Codec.h"

#include "tools/ByteMask.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define MORVEX_X86 1
#endif

namespace morvex {

using namespace bytemask;

#ifdef MORVEX_X86

namespace {

#define MORVEX_VBMI2 __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,bmi2,popcnt")))

// GCC 12 takes the placeholder operands inside some AVX-512 intrinsics for
// uninitialised variables (its bug 105593); they are not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Encodes 64 bytes a step: looks up both bytes of every byte's form, interleaves them
// into two rows of 64 slots and compresses away the second slots of the bytes that are
// no letters. Returns how much of the input it took; `out` moves past what it wrote.
MORVEX_VBMI2 std::size_t EncodeVbmi2(const std::uint8_t* firstBytes,
                                     const std::uint8_t* secondBytes, const std::uint8_t* in,
                                     std::size_t n, std::uint8_t*& out) {
    const __m512i firstLow = _mm512_load_si512(firstBytes);
    const __m512i firstHigh = _mm512_load_si512(firstBytes + 64);
    const __m512i secondLow = _mm512_load_si512(secondBytes);
    const __m512i secondHigh = _mm512_load_si512(secondBytes + 64);
    alignas(64) std::uint8_t lowerOrder[64];
    alignas(64) std::uint8_t upperOrder[64];
    for (int k = 0; k < 32; ++k) {
        lowerOrder[2 * k] = static_cast<std::uint8_t>(k);
        lowerOrder[2 * k + 1] = static_cast<std::uint8_t>(64 + k);
        upperOrder[2 * k] = static_cast<std::uint8_t>(32 + k);
        upperOrder[2 * k + 1] = static_cast<std::uint8_t>(96 + k);
    }
    const __m512i lower = _mm512_load_si512(lowerOrder);
    const __m512i upper = _mm512_load_si512(upperOrder);
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i v = _mm512_loadu_si512(in + i);
        const __mmask64 high = _mm512_movepi8_mask(v);
        if (high == 0) {
            _mm512_storeu_si512(out, v);
            out += 64;
            continue;
        }
        const __m512i first =
            _mm512_mask_blend_epi8(high, v, _mm512_permutex2var_epi8(firstLow, v, firstHigh));
        const __m512i second =
            _mm512_maskz_mov_epi8(high, _mm512_permutex2var_epi8(secondLow, v, secondHigh));
        const std::uint64_t letters = _mm512_test_epi8_mask(second, second);
        // Each half of the input makes one row; 64 bytes are stored a row, fewer kept,
        // and the output has room for twice the input.
        const std::uint64_t keepLower =
            0x5555555555555555ULL | _pdep_u64(letters, 0xAAAAAAAAAAAAAAAAULL);
        const std::uint64_t keepUpper =
            0x5555555555555555ULL | _pdep_u64(letters >> 32, 0xAAAAAAAAAAAAAAAAULL);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(
                                     keepLower, _mm512_permutex2var_epi8(first, lower, second)));
        out += _mm_popcnt_u64(keepLower);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(
                                     keepUpper, _mm512_permutex2var_epi8(first, upper, second)));
        out += _mm_popcnt_u64(keepUpper);
    }
    return i;
}

// Decodes 64 bytes a step, with the byte after them at hand: every lead byte whose next
// byte completes a letter's pair becomes the letter, and the pair's second byte is
// compressed away. Starts at `i`; returns where the portable loop goes on.
MORVEX_VBMI2 std::size_t DecodeVbmi2(const std::uint8_t* letters, const std::uint8_t* in,
                                     std::size_t i, std::size_t n, std::uint8_t*& out) {
    const __m512i lettersLow = _mm512_load_si512(letters);
    const __m512i lettersHigh = _mm512_load_si512(letters + 64);
    const __m512i lettersLast = _mm512_load_si512(letters + 128);
    const __m512i firstLead = _mm512_set1_epi8(static_cast<char>(0xC3));
    const __m512i three = _mm512_set1_epi8(3);
    const __m512i continuation = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i sixtyFour = _mm512_set1_epi8(64);
    const __m512i low6 = _mm512_set1_epi8(0x3F);
    std::uint64_t dropFirst = 0; // the first byte is the second of a pair before it
    for (; i + 65 <= n; i += 64) {
        const __m512i x = _mm512_loadu_si512(in + i);
        const __m512i next = _mm512_loadu_si512(in + i + 1);
        const __m512i leadIndex = _mm512_sub_epi8(x, firstLead);
        const __mmask64 leads = _mm512_cmplt_epu8_mask(leadIndex, three);
        const __mmask64 seconds =
            _mm512_cmplt_epu8_mask(_mm512_sub_epi8(next, continuation), sixtyFour);
        std::uint64_t pairs = leads & seconds;
        if (pairs == 0 && dropFirst == 0) {
            _mm512_storeu_si512(out, x);
            out += 64;
            continue;
        }
        // (lead - C3) * 64 + (next & 3F): entries 0 to 191 of the letter table.
        const __m512i index = _mm512_or_si512(
            _mm512_slli_epi16(_mm512_and_si512(leadIndex, three), 6), _mm512_and_si512(next, low6));
        const __mmask64 last =
            _mm512_cmpge_epu8_mask(index, _mm512_set1_epi8(static_cast<char>(128)));
        const __m512i letter =
            _mm512_mask_blend_epi8(last, _mm512_permutex2var_epi8(lettersLow, index, lettersHigh),
                                   _mm512_permutexvar_epi8(index, lettersLast));
        pairs &= _mm512_test_epi8_mask(letter, letter);
        const std::uint64_t keep = ~((pairs << 1) | dropFirst);
        dropFirst = pairs >> 63;
        const __m512i mixed = _mm512_mask_blend_epi8(pairs, x, letter);
        _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, mixed));
        out += _mm_popcnt_u64(keep);
    }
    return i + dropFirst;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace

#endif

Utf8Encoder::Utf8Encoder(const LetterTable& source) {
    for (std::size_t b = 0; b < 256; ++b) {
        forms_[b] = {static_cast<std::uint8_t>(b), 0};
        lengths_[b] = 1;
    }
    for (std::size_t p = 0; p < kLetterCount; ++p) {
        forms_[source[p]] = {static_cast<std::uint8_t>(Utf8Pairs[p] >> 8),
                             static_cast<std::uint8_t>(Utf8Pairs[p])};
        lengths_[source[p]] = 2;
    }
    for (std::size_t b = 0x80; b < 256; ++b) {
        firstBytes_[b - 0x80] = forms_[b][0];
        secondBytes_[b - 0x80] = lengths_[b] == 2 ? forms_[b][1] : 0;
    }
}

std::uint8_t* Utf8Encoder::EncodeByte(std::uint8_t byte, std::uint8_t* out) const {
    std::memcpy(out, forms_[byte].data(), 2);
    return out + lengths_[byte];
}

std::size_t Utf8Encoder::Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) const {
    std::uint8_t* o = out;
    std::size_t i = 0;
#ifdef MORVEX_X86
    if (vector_) {
        i = EncodeVbmi2(firstBytes_.data(), secondBytes_.data(), in, n, o);
    }
#endif
    for (; i + kWindow + kSlack <= n; i += kWindow) {
        const std::uint8_t* window = in + i;
        std::size_t from = 0;
        for (std::uint64_t mask = High(window); mask != 0; mask &= mask - 1) {
            std::size_t k = LowestBit(mask);
            o = CopyShort(o, window + from, k - from);
            o = EncodeByte(window[k], o);
            from = k + 1;
        }
        o = CopyShort(o, window + from, kWindow - from);
    }
    for (; i < n; ++i) {
        o = EncodeByte(in[i], o);
    }
    return static_cast<std::size_t>(o - out);
}

Utf8Decoder::Utf8Decoder(const LetterTable& target) {
    for (std::size_t p = 0; p < kLetterCount; ++p) {
        auto lead = static_cast<std::uint8_t>(Utf8Pairs[p] >> 8);
        auto second = static_cast<std::uint8_t>(Utf8Pairs[p]);
        letters_[static_cast<std::size_t>(lead - kFirstLead) << 8 | second] = target[p];
        compactLetters_[static_cast<std::size_t>(lead - kFirstLead) * 64 + (second - 0x80)] =
            target[p];
    }
}

std::size_t Utf8Decoder::Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    std::uint8_t* o = out;
    std::size_t i = 0;
    if (held_ >= 0 && n > 0) {
        auto lead = static_cast<std::uint8_t>(held_);
        held_ = -1;
        // The held byte was the input before in[0]: a pair takes in[0] along.
        i = DecodeLead(lead, in[0], o) - 1;
    }
#ifdef MORVEX_X86
    if (vector_) {
        i = DecodeVbmi2(compactLetters_.data(), in, i, n, o);
    }
#endif
    // Windows with input to spare, so a lead byte's next byte is always at hand.
    while (i + kWindow + kSlack <= n) {
        const std::uint8_t* window = in + i;
        std::size_t from = 0;
        for (std::uint64_t mask = InRange(window, kFirstLead, kLeadCount); mask != 0;
             mask &= mask - 1) {
            std::size_t k = LowestBit(mask);
            // A pair's second byte is never a lead byte, so no set bit lies before `from`.
            o = CopyShort(o, window + from, k - from);
            from = k + DecodeLead(window[k], window[k + 1], o);
        }
        if (from < kWindow) {
            o = CopyShort(o, window + from, kWindow - from);
            from = kWindow;
        }
        i += from;
    }
    while (i < n) {
        if (static_cast<std::uint8_t>(in[i] - kFirstLead) >= kLeadCount) {
            *o++ = in[i++];
        } else if (i + 1 == n) {
            held_ = in[i++]; // what follows it comes with the next span, if any
        } else {
            i += DecodeLead(in[i], in[i + 1], o);
        }
    }
    return static_cast<std::size_t>(o - out);
}

std::size_t Utf8Decoder::Finish(std::uint8_t* out) {
    if (held_ < 0) {
        return 0;
    }
    *out = static_cast<std::uint8_t>(held_);
    held_ = -1;
    return 1;
}

} // namespace morvex
