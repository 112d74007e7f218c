#include "Utf8Codec.h"

#include "ByteMask.h"
#include "Characters.h"
#include "Utf8Paths.h"
#include "Utf8Sequence.h"

#include <algorithm>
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
// into two rows of 64 slots and compresses away the second slots of the ASCII bytes.
// Starts at `i` and stops at a window with a byte of a three-byte form, which the
// portable path takes. Returns where it stopped; `out` moves past what it wrote.
MORVEX_VBMI2 std::size_t EncodeVbmi2(const std::uint8_t* firstBytes,
                                     const std::uint8_t* secondBytes, const std::uint8_t* longForms,
                                     const std::uint8_t* in, std::size_t i, std::size_t n,
                                     std::uint8_t*& out) {
    const __m512i longLow = _mm512_load_si512(longForms);
    const __m512i longHigh = _mm512_load_si512(longForms + 64);
    const __m512i firstLow = _mm512_load_si512(firstBytes);
    const __m512i firstHigh = _mm512_load_si512(firstBytes + 64);
    const __m512i secondLow = _mm512_load_si512(secondBytes);
    const __m512i secondHigh = _mm512_load_si512(secondBytes + 64);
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
MORVEX_VBMI2 std::size_t DecodeVbmi2(const std::uint8_t* twoByte, const std::uint8_t* in,
                                     std::size_t i, std::size_t n, std::uint8_t*& out) {
    const __m512i table0 = _mm512_load_si512(twoByte);
    const __m512i table1 = _mm512_load_si512(twoByte + 64);
    const __m512i table2 = _mm512_load_si512(twoByte + 128);
    const __m512i table3 = _mm512_load_si512(twoByte + 192);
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

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace

#endif

Utf8Encoder::Utf8Encoder(const CodePage& source) {
    for (std::size_t b = 0; b < 256; ++b) {
        lengths_[b] = static_cast<std::uint8_t>(
            EncodeCharacter(CharacterOf(source, static_cast<std::uint8_t>(b)), forms_[b].data()));
    }
    for (std::size_t b = 0x80; b < 256; ++b) {
        firstBytes_[b - 0x80] = forms_[b][0];
        secondBytes_[b - 0x80] = lengths_[b] == 2 ? forms_[b][1] : 0;
        longForms_[b - 0x80] = lengths_[b] == 3 ? 0xFF : 0;
    }
    // Two-byte forms with a lead from C2 to C5 packed into a byte; every other form
    // gets a value that none of those packs into.
    std::array<bool, 256> used{};
    std::array<std::uint8_t, 128> packed{};
    std::array<bool, 128> fast{};
    for (std::size_t b = 0x80; b < 256; ++b) {
        const std::uint8_t lead = forms_[b][0];
        if (lengths_[b] == 2 && lead >= 0xC2 && lead <= 0xC5) {
            packed[b - 0x80] =
                static_cast<std::uint8_t>((lead - 0xC2) << 6 | (forms_[b][1] & 0x3F));
            fast[b - 0x80] = true;
            used[packed[b - 0x80]] = true;
        }
    }
    marker_ = static_cast<std::uint8_t>(std::find(used.begin(), used.end(), false) - used.begin());
    for (std::size_t k = 0; k < packed.size(); ++k) {
        if (!fast[k]) {
            packed[k] = marker_;
        }
    }
    ChainRows(packed.data(), packedRows_.data());
}

std::uint8_t* Utf8Encoder::EncodeByte(std::uint8_t byte, std::uint8_t* out) const {
    std::memcpy(out, forms_[byte].data(), 4);
    return out + lengths_[byte];
}

std::uint8_t* Utf8Encoder::EncodeWindow(const std::uint8_t* window, std::uint8_t* out) const {
    std::size_t from = 0;
    for (std::uint64_t mask = High(window); mask != 0; mask &= mask - 1) {
        std::size_t k = LowestBit(mask);
        out = CopyShort(out, window + from, k - from);
        out = EncodeByte(window[k], out);
        from = k + 1;
    }
    return CopyShort(out, window + from, kWindow - from);
}

std::size_t Utf8Encoder::Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) const {
    std::uint8_t* o = out;
    std::size_t i = 0;
    while (i + kWindow + kSlack <= n) {
#ifdef MORVEX_X86
        if (path_ == KernelPath::Avx512 || path_ == KernelPath::Avx2) {
            i = path_ == KernelPath::Avx512 ? EncodeVbmi2(firstBytes_.data(), secondBytes_.data(),
                                                          longForms_.data(), in, i, n, o)
                                            : EncodeAvx2(packedRows_.data(), marker_, in, i, n, o);
            if (i + kWindow + kSlack > n) {
                break;
            }
        }
#endif
        o = EncodeWindow(in + i, o);
        i += kWindow;
    }
    for (; i < n; ++i) {
        o = EncodeByte(in[i], o);
    }
    return static_cast<std::size_t>(o - out);
}

Utf8Decoder::Utf8Decoder(const CodePage& target) {
    for (std::size_t b = 0x80; b < 256; ++b) {
        const std::uint32_t character = CharacterOf(target, static_cast<std::uint8_t>(b));
        if (character < 0x800) {
            twoByte_[character - 0x80] = static_cast<std::uint8_t>(b);
        } else {
            threeByte_.emplace_back(static_cast<std::uint16_t>(character),
                                    static_cast<std::uint8_t>(b));
        }
    }
    std::sort(threeByte_.begin(), threeByte_.end());
    ChainTwoByteRows();
}

Utf8Decoder::Utf8Decoder(const LetterTable& letters) {
    for (std::size_t p = 0; p < kLetterCount; ++p) {
        const auto lead = static_cast<std::uint32_t>(static_cast<std::uint8_t>(LetterOrder[p][0]));
        const auto second =
            static_cast<std::uint32_t>(static_cast<std::uint8_t>(LetterOrder[p][1]));
        twoByte_[((lead & 0x1F) << 6 | (second & 0x3F)) - 0x80] = letters[p];
    }
    ChainTwoByteRows();
}

void Utf8Decoder::ChainTwoByteRows() {
    for (std::size_t lead = 0; lead < 4; ++lead) {
        ChainRows(twoByte_.data() + 64 * lead, twoByteRows_.data() + 64 * lead, 4);
    }
}

std::uint8_t Utf8Decoder::ThreeByteCharacter(std::uint32_t character) const {
    auto found = std::lower_bound(
        threeByte_.begin(), threeByte_.end(),
        std::pair<std::uint16_t, std::uint8_t>(static_cast<std::uint16_t>(character), 0));
    return found != threeByte_.end() && found->first == character ? found->second : 0;
}

std::size_t Utf8Decoder::DecodeAt(const std::uint8_t* p, std::size_t available, std::uint8_t*& out,
                                  std::uint64_t offset) {
    const std::uint8_t lead = p[0];
    // Most of a Czech or Slovak text: a letter of two bytes the target has.
    if (lead >= 0xC2 && lead <= 0xDF && available >= 2 && (p[1] & 0xC0) == 0x80) {
        if (const std::uint8_t byte = twoByte_[((lead & 0x1F) << 6 | (p[1] & 0x3F)) - 0x80]) {
            *out++ = byte;
            return 2;
        }
    }
    const Utf8Sequence sequence = ReadUtf8Sequence(p, available);
    if (sequence.kind == Utf8Sequence::Kind::CutOff) {
        return 0;
    }
    if (sequence.kind == Utf8Sequence::Kind::Invalid) {
        Keep(kept_.invalid, offset);
        *out++ = lead;
        return 1;
    }
    const std::size_t length = sequence.length;
    std::uint8_t byte = 0;
    if (length == 2) {
        byte = twoByte_[((lead & 0x1F) << 6 | (p[1] & 0x3F)) - 0x80];
    } else if (length == 3) {
        byte = ThreeByteCharacter((lead & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu));
    }
    if (byte != 0) {
        *out++ = byte;
        return length;
    }
    Keep(kept_.lacking, offset); // a character the target lacks: copied as it is
    std::memcpy(out, p, length);
    out += length;
    return length;
}

std::size_t Utf8Decoder::DecodeWindow(const std::uint8_t* window, std::uint8_t*& out,
                                      std::uint64_t offset) {
    std::size_t from = 0;
    // Every byte of 0x80 or more that no sequence before it took.
    for (std::uint64_t mask = InRange(window, 0x80, 0x80); mask != 0;) {
        const std::size_t k = LowestBit(mask);
        out = CopyShort(out, window + from, k - from);
        from = k + DecodeAt(window + k, 4, out, offset + k);
        mask = from < kWindow ? mask & (~std::uint64_t{0} << from) : 0;
    }
    if (from < kWindow) {
        out = CopyShort(out, window + from, kWindow - from);
        from = kWindow;
    }
    return from;
}

std::size_t Utf8Decoder::Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    std::uint8_t* o = out;
    std::size_t i = 0;
    if (heldCount_ > 0 && n > 0) {
        // The held bytes came just before in[0]: finish their sequence with what follows.
        std::array<std::uint8_t, 6> joined{};
        std::memcpy(joined.data(), held_.data(), heldCount_);
        const std::size_t added = std::min<std::size_t>(n, 3);
        std::memcpy(joined.data() + heldCount_, in, added);
        const std::size_t have = heldCount_ + added;
        const std::uint64_t heldAt = offset_ - heldCount_;
        std::size_t at = 0;
        while (at < heldCount_) {
            const std::size_t taken = DecodeAt(joined.data() + at, have - at, o, heldAt + at);
            if (taken == 0) { // still too short to tell: all of `in` joins the held bytes
                heldCount_ = have - at;
                std::memcpy(held_.data(), joined.data() + at, heldCount_);
                offset_ += n;
                return static_cast<std::size_t>(o - out);
            }
            at += taken;
        }
        i = at - heldCount_;
        heldCount_ = 0;
    }
    while (i + kWindow + kSlack <= n) {
#ifdef MORVEX_X86
        if (path_ == KernelPath::Avx512 || path_ == KernelPath::Avx2) {
            i = path_ == KernelPath::Avx512 ? DecodeVbmi2(twoByte_.data(), in, i, n, o)
                                            : DecodeAvx2(twoByteRows_.data(), in, i, n, o);
            if (i + kWindow + kSlack > n) {
                break;
            }
        }
#endif
        i += DecodeWindow(in + i, o, offset_ + i);
    }
    while (i < n) {
        if (in[i] < 0x80) {
            *o++ = in[i++];
            continue;
        }
        const std::size_t taken = DecodeAt(in + i, n - i, o, offset_ + i);
        if (taken == 0) { // what follows comes with the next span, if any
            heldCount_ = n - i;
            std::memcpy(held_.data(), in + i, heldCount_);
            break;
        }
        i += taken;
    }
    offset_ += n;
    return static_cast<std::size_t>(o - out);
}

std::size_t Utf8Decoder::Finish(std::uint8_t* out) {
    // A sequence cut off by the end: its bytes are no character.
    for (std::size_t k = 0; k < heldCount_; ++k) {
        Keep(kept_.invalid, offset_ - heldCount_ + k);
    }
    std::memcpy(out, held_.data(), heldCount_);
    return std::exchange(heldCount_, 0);
}

} // namespace morvex
