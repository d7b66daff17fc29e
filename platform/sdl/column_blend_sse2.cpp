// ColumnBlend::run with SSE2, which every x86-64 processor has: two output
// pixels per step, each from one 8-byte load of its two source pixels.
#include <emmintrin.h>

#include "platform/sdl/column_blend.h"

namespace sdl {

namespace {

// The products of a pixel pair's eight bytes and their factors.
__m128i weighted(const uint32_t* pair, const uint16_t* factors) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair));
  const __m128i wide = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
  return _mm_mullo_epi16(wide, _mm_loadu_si128(reinterpret_cast<const __m128i*>(factors)));
}

// The sums of 256ths, rounded to whole bytes: at most 255 * 256 + 128, which
// 16 unsigned bits hold.
__m128i rounded(__m128i sums) {
  return _mm_srli_epi16(_mm_add_epi16(sums, _mm_set1_epi16(128)), 8);
}

}  // namespace

void ColumnBlend::run(const uint32_t* source, uint32_t* out) const {
  const size_t width = first_.size();
  size_t x = 0;
  for (; x + 2 <= width; x += 2) {
    const __m128i one = weighted(source + first_[x], &factors_[8 * x]);
    const __m128i two = weighted(source + first_[x + 1], &factors_[8 * x + 8]);
    // Lanes 0-3 of each are the first pixel's share, 4-7 the second's.
    const __m128i sums = _mm_add_epi16(_mm_unpacklo_epi64(one, two), _mm_unpackhi_epi64(one, two));
    const __m128i packed = _mm_packus_epi16(rounded(sums), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), packed);
  }
  if (x < width) {
    const __m128i one = weighted(source + first_[x], &factors_[8 * x]);
    const __m128i sums = _mm_add_epi16(one, _mm_unpackhi_epi64(one, one));
    out[x] = static_cast<uint32_t>(
        _mm_cvtsi128_si32(_mm_packus_epi16(rounded(sums), _mm_setzero_si128())));
  }
}

}  // namespace sdl
