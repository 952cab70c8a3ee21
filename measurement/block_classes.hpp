#pragma once

#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

#include "export_format.hpp"

// The bytes of a block of the export that the reader acts on, found with
// SSE2, which both builds have: bit i of a mask stands for byte i of the
// block.
namespace block_classes {

// A mask of a machine word: 64 bytes to a block on x86-64, 32 in the exe.
using Mask = std::uintptr_t;
constexpr std::size_t block_size = 8 * sizeof(Mask);

struct Classes {
    Mask blanks, commas, text_ends;
};

// Each blank byte of sixteen as 0xFF: the space, and the five bytes from the
// tab on, which adding 0x77 moves to the five lowest signed bytes, -128 to
// -124, and no other byte there.
inline __m128i blank_bytes(__m128i bytes)
{
    const __m128i from_tab = _mm_add_epi8(bytes, _mm_set1_epi8(0x77));
    const __m128i control = _mm_cmplt_epi8(from_tab, _mm_set1_epi8(-123));
    return _mm_or_si128(control, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
}

inline Mask mask_of(__m128i bytes, std::size_t shift)
{
    return Mask{static_cast<unsigned>(_mm_movemask_epi8(bytes))} << shift;
}

inline __m128i load(const char *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); }

[[gnu::always_inline]] inline Classes classify(const char *block)
{
    constexpr std::size_t pieces = block_size / 16;
    const __m128i comma = _mm_set1_epi8(export_format::separator), zero = _mm_setzero_si128();
    Classes classes{0, 0, 0};
    __m128i least = _mm_set1_epi8(-1);
// Unrolled, so that each piece's masks go to their place by a fixed shift.
#pragma GCC unroll 4
    for (std::size_t i = 0; i < pieces; ++i) {
        const __m128i bytes = load(block + 16 * i);
        classes.blanks |= mask_of(blank_bytes(bytes), 16 * i);
        classes.commas |= mask_of(_mm_cmpeq_epi8(bytes, comma), 16 * i);
        least = _mm_min_epu8(least, bytes);
    }
    // Zero bytes are rare in an export: their mask is made only when the
    // least byte of the block is one.
    static_assert(export_format::text_end == '\0');
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) != 0)
#pragma GCC unroll 4
        for (std::size_t i = 0; i < pieces; ++i)
            classes.text_ends |= mask_of(_mm_cmpeq_epi8(load(block + 16 * i), zero), 16 * i);
    return classes;
}
} // namespace block_classes
