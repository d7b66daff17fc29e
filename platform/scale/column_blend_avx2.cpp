// ColumnBlend's AVX2 form, for the processors that have it: eight output
// pixels per step, their pairs picked out of one load of eight source pixels.
#include <immintrin.h>

#include "platform/scale/column_blend.h"

namespace scale {

namespace {

// Sixteen 16-bit bytes of a, b weighted by 256 - w and w, rounded: at most
// 255 * 256 + 128, as in the SSE2 form.
__attribute__((target("avx2"))) __m256i blendWide(__m256i a, __m256i b, __m256i weights) {
  const __m256i firstShare = _mm256_sub_epi16(_mm256_set1_epi16(256), weights);
  const __m256i sum =
      _mm256_add_epi16(_mm256_mullo_epi16(a, firstShare), _mm256_mullo_epi16(b, weights));
  return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

}  // namespace

__attribute__((target("avx2"))) void ColumnBlend::runWindows(const uint32_t* source,
                                                             uint32_t* out) const {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i next = _mm256_set1_epi32(1);
  const auto* weights = reinterpret_cast<const __m256i*>(windowWeights_.data());
  for (const ColumnWindow& window : windows_) {
    const __m256i pixels =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + window.source));
    const __m256i first =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(window.first)));
    const __m256i a = _mm256_permutevar8x32_epi32(pixels, first);
    const __m256i b = _mm256_permutevar8x32_epi32(pixels, _mm256_add_epi32(first, next));
    // Widening works within each 128-bit half: the low products are pixels
    // 0, 1, 4, 5, the high ones 2, 3, 6, 7, and packing puts them back.
    const __m256i low = blendWide(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero),
                                  _mm256_loadu_si256(weights++));
    const __m256i high = blendWide(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero),
                                   _mm256_loadu_si256(weights++));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + window.out),
                        _mm256_packus_epi16(low, high));
  }
}

}  // namespace scale
