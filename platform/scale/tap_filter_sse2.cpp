// ColumnFilter::run with SSE2: per output pixel, its taps two by two, each
// pair from one 8-byte load of two neighbouring source pixels, summed in 16
// bits (at most 255 * 256 + 128).
#include <emmintrin.h>

#include "platform/scale/tap_filter.h"

namespace scale {

void ColumnFilter::run(const uint32_t* source, uint32_t* out) const {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const uint16_t* weights = weights_.data();
  for (size_t x = 0; x < first_.size(); ++x) {
    const uint32_t* pixels = source + first_[x];
    __m128i sums = zero;
    int t = 0;
    for (; t + 2 <= count_; t += 2, weights += 8) {
      const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + t));
      const __m128i factors = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights));
      sums = _mm_add_epi16(sums, _mm_mullo_epi16(_mm_unpacklo_epi8(two, zero), factors));
    }
    if (t < count_) {  // an odd count: only where the row is that narrow
      const __m128i one = _mm_cvtsi32_si128(static_cast<int>(pixels[t]));
      const __m128i factors = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights));
      sums = _mm_add_epi16(sums, _mm_mullo_epi16(_mm_unpacklo_epi8(one, zero), factors));
      weights += 4;
    }
    const __m128i total = _mm_add_epi16(_mm_add_epi16(sums, _mm_unpackhi_epi64(sums, sums)), half);
    const __m128i pixel = _mm_packus_epi16(_mm_srli_epi16(total, 8), zero);
    out[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(pixel));
  }
}

}  // namespace scale
