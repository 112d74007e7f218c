#pragma once

// Bit masks of the bytes of a 64-byte window that need work, so that a loop can
// jump from one such byte to the next instead of testing every byte. Bit k of a
// mask stands for byte k of the window.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvex::bytemask {

inline constexpr std::size_t kWindow = 64;

#if defined(__SSE2__)

template <typename Test> inline std::uint64_t Window(const std::uint8_t* p, Test test) {
    std::uint64_t mask = 0;
    for (std::size_t part = 0; part < 4; ++part) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(test(v)));
        mask |= static_cast<std::uint64_t>(bits) << (16 * part);
    }
    return mask;
}

// Bytes of 0x80 and above.
inline std::uint64_t High(const std::uint8_t* p) {
    return Window(p, [](__m128i v) { return v; });
}

inline std::uint64_t Equal(const std::uint8_t* p, std::uint8_t a) {
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    return Window(p, [va](__m128i v) { return _mm_cmpeq_epi8(v, va); });
}

inline std::uint64_t Equal(const std::uint8_t* p, std::uint8_t a, std::uint8_t b) {
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    return Window(p, [va, vb](__m128i v) {
        return _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb));
    });
}

// Bytes from `first` to `first + count - 1`.
inline std::uint64_t InRange(const std::uint8_t* p, std::uint8_t first, std::uint8_t count) {
    const __m128i base = _mm_set1_epi8(static_cast<char>(first));
    const __m128i last = _mm_set1_epi8(static_cast<char>(count - 1));
    return Window(p, [base, last](__m128i v) {
        __m128i offset = _mm_sub_epi8(v, base);
        return _mm_cmpeq_epi8(_mm_min_epu8(offset, last), offset);
    });
}

#else

template <typename Test> inline std::uint64_t Window(const std::uint8_t* p, Test test) {
    std::uint64_t mask = 0;
    for (std::size_t k = 0; k < kWindow; ++k) {
        mask |= static_cast<std::uint64_t>(test(p[k])) << k;
    }
    return mask;
}

inline std::uint64_t High(const std::uint8_t* p) {
    return Window(p, [](std::uint8_t b) { return b >= 0x80; });
}
inline std::uint64_t Equal(const std::uint8_t* p, std::uint8_t a) {
    return Window(p, [a](std::uint8_t b) { return b == a; });
}
inline std::uint64_t Equal(const std::uint8_t* p, std::uint8_t a, std::uint8_t c) {
    return Window(p, [a, c](std::uint8_t b) { return b == a || b == c; });
}
inline std::uint64_t InRange(const std::uint8_t* p, std::uint8_t first, std::uint8_t count) {
    return Window(
        p, [first, count](std::uint8_t b) { return static_cast<std::uint8_t>(b - first) < count; });
}

#endif

inline unsigned LowestBit(std::uint64_t mask) {
    return static_cast<unsigned>(__builtin_ctzll(mask));
}

// Input that a window loop keeps unread beyond its current window, so that
// CopyShort may read past the bytes it copies.
inline constexpr std::size_t kSlack = 16;

// Copies `length` bytes in 16-byte moves, reading and writing up to 15 bytes past
// them: callers keep that much input, and that much output room, beyond the copy.
inline std::uint8_t* CopyShort(std::uint8_t* out, const std::uint8_t* from, std::size_t length) {
#if defined(__SSE2__)
    for (std::size_t done = 0; done < length; done += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done)));
    }
#else
    std::memcpy(out, from, length);
#endif
    return out + length;
}

} // namespace morvex::bytemask
