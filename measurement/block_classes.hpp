#pragma once

#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "export_format.hpp"

// The bytes of a block of the export that the reader acts on: bit i of a
// mask stands for byte i of the block.
namespace block_classes {

using Mask = std::uint64_t;
constexpr std::size_t block_size = 64;

struct Classes {
    Mask blanks;
    Mask separators;
    Mask text_ends;
};

// A byte at a time: what the fast version must find.
inline Classes classify_plain(const char *block)
{
    Classes classes{0, 0, 0};
    for (std::size_t i = 0; i < block_size; ++i) {
        const auto byte = static_cast<unsigned char>(block[i]);
        classes.blanks |= Mask{export_format::blank[byte]} << i;
        classes.separators |= Mask{block[i] == export_format::separator} << i;
        classes.text_ends |= Mask{block[i] == export_format::text_end} << i;
    }
    return classes;
}

#ifdef __SSE2__
// Each blank byte of sixteen as 0xFF: the space, and the five bytes from the
// tab on, which adding 0x77 moves to the five lowest signed bytes, -128 to
// -124, and no other byte there.
inline __m128i blank_bytes(__m128i bytes)
{
    const __m128i from_tab = _mm_add_epi8(bytes, _mm_set1_epi8(0x77));
    const __m128i control = _mm_cmplt_epi8(from_tab, _mm_set1_epi8(-123));
    return _mm_or_si128(control, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')));
}

inline Mask mask_of(__m128i bytes, unsigned shift)
{
    return Mask{static_cast<unsigned>(_mm_movemask_epi8(bytes))} << shift;
}

inline __m128i load(const char *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); }

[[gnu::always_inline]] inline Classes classify(const char *block)
{
    const __m128i b0 = load(block), b1 = load(block + 16), b2 = load(block + 32), b3 = load(block + 48);
    const __m128i comma = _mm_set1_epi8(export_format::separator);
    Classes classes{mask_of(blank_bytes(b0), 0) | mask_of(blank_bytes(b1), 16) | mask_of(blank_bytes(b2), 32) |
                        mask_of(blank_bytes(b3), 48),
                    mask_of(_mm_cmpeq_epi8(b0, comma), 0) | mask_of(_mm_cmpeq_epi8(b1, comma), 16) |
                        mask_of(_mm_cmpeq_epi8(b2, comma), 32) | mask_of(_mm_cmpeq_epi8(b3, comma), 48),
                    0};
    // Zero bytes are rare in an export: their mask is made only when the
    // least byte of the block is one.
    static_assert(export_format::text_end == '\0');
    const __m128i zero = _mm_setzero_si128();
    const __m128i least = _mm_min_epu8(_mm_min_epu8(b0, b1), _mm_min_epu8(b2, b3));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) != 0)
        classes.text_ends = mask_of(_mm_cmpeq_epi8(b0, zero), 0) | mask_of(_mm_cmpeq_epi8(b1, zero), 16) |
                            mask_of(_mm_cmpeq_epi8(b2, zero), 32) | mask_of(_mm_cmpeq_epi8(b3, zero), 48);
    return classes;
}
#else
inline Classes classify(const char *block) { return classify_plain(block); }
#endif

} // namespace block_classes
