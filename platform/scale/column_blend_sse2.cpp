// ColumnBlend::run with SSE2, which every x86-64 processor has: four output
// pixels per step, each from one 8-byte load of its two source pixels. Where
// the AVX2 form was prepared, it runs instead.
#include <emmintrin.h>

#include "platform/scale/column_blend.h"

namespace scale {

namespace {

// The products of a pixel pair's eight bytes and their factors.
__m128i weighted(const uint32_t* pair, const uint16_t* factors) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair));
  const __m128i wide = _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
  return _mm_mullo_epi16(wide, _mm_loadu_si128(reinterpret_cast<const __m128i*>(factors)));
}

// Two output pixels' sums of 256ths, rounded to whole bytes: at most
// 255 * 256 + 128, which 16 unsigned bits hold. Lanes 0-3 of each product
// are the first source pixel's share, 4-7 the second's.
__m128i blended(__m128i one, __m128i two) {
  const __m128i sums = _mm_add_epi16(_mm_unpacklo_epi64(one, two), _mm_unpackhi_epi64(one, two));
  return _mm_srli_epi16(_mm_add_epi16(sums, _mm_set1_epi16(128)), 8);
}

}  // namespace

void ColumnBlend::run(const uint32_t* source, uint32_t* out) const {
  if (!windows_.empty()) {
    runWindows(source, out);
    return;
  }
  const size_t width = first_.size();
  const uint16_t* factors = factors_.data();
  size_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i low = blended(weighted(source + first_[x], factors + 8 * x),
                                weighted(source + first_[x + 1], factors + 8 * x + 8));
    const __m128i high = blended(weighted(source + first_[x + 2], factors + 8 * x + 16),
                                 weighted(source + first_[x + 3], factors + 8 * x + 24));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
  }
  for (; x < width; ++x) {
    const __m128i one = weighted(source + first_[x], factors + 8 * x);
    const __m128i pixel = _mm_packus_epi16(blended(one, one), _mm_setzero_si128());
    out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(pixel));
  }
}

}  // namespace scale
