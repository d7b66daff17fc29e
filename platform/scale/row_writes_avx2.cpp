/*
 * Copies or blends a row eight pixels at a time, from x while a whole step fits, and returns the
 * first pixel left unwritten so the caller can finish the row. The store kind is picked once per
 * call as a template argument, which keeps the test out of the loops.
 */
#include "platform/scale/row_writes_avx2.h"

#include <immintrin.h>

namespace scale {

namespace {

// Unaligned, as a source row may start at any pixel.
__attribute__((target("avx2"))) __m256i load(const uint32_t* pixels) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
}

template <RowStore kStore>
__attribute__((target("avx2"))) void store(uint32_t* out, __m256i pixels) {
  // Both stores fault unless out is 32-byte aligned. Streamed ones are also weakly ordered and
  // need a fence before another thread reads them.
  if constexpr (kStore == RowStore::Streamed) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out), pixels);
  } else {
    _mm256_store_si256(reinterpret_cast<__m256i*>(out), pixels);
  }
}

// Sixteen 16-bit bytes of a, b weighted and rounded: at most 255 * 256 + 128.
__attribute__((target("avx2"))) __m256i blendHalf(__m256i a, __m256i b, __m256i firstShare,
                                                  __m256i secondShare) {
  const __m256i sum =
      _mm256_add_epi16(_mm256_mullo_epi16(a, firstShare), _mm256_mullo_epi16(b, secondShare));
  // The sum can pass 32767, so the shift must be logical: an arithmetic one would make bright
  // bytes negative and packing would clamp them to 0.
  return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

template <RowStore kStore>
__attribute__((target("avx2"))) size_t copySteps(uint32_t* out, const uint32_t* in, size_t x,
                                                 size_t count) {
  // From x = 3 with count = 20, steps start at 3 and 11, and 19 is returned.
  for (; x + 8 <= count; x += 8) store<kStore>(out + x, load(in + x));
  return x;
}

template <RowStore kStore>
__attribute__((target("avx2"))) size_t blendSteps(uint32_t* out, const uint32_t* a,
                                                  const uint32_t* b, int weight, size_t x,
                                                  size_t count) {
  const __m256i secondShare = _mm256_set1_epi16(static_cast<short>(weight));
  const __m256i firstShare = _mm256_set1_epi16(static_cast<short>(256 - weight));
  const __m256i zero = _mm256_setzero_si256();
  for (; x + 8 <= count; x += 8) {
    const __m256i first = load(a + x);
    const __m256i second = load(b + x);
    const __m256i low = blendHalf(_mm256_unpacklo_epi8(first, zero),
                                  _mm256_unpacklo_epi8(second, zero), firstShare, secondShare);
    const __m256i high = blendHalf(_mm256_unpackhi_epi8(first, zero),
                                   _mm256_unpackhi_epi8(second, zero), firstShare, secondShare);
    // Unpacking and packing both work within 128-bit halves, so the pixels come back in order.
    store<kStore>(out + x, _mm256_packus_epi16(low, high));
  }
  return x;
}

}  // namespace

size_t copyStepsAvx2(uint32_t* out, const uint32_t* in, size_t x, size_t count, RowStore store) {
  return store == RowStore::Streamed ? copySteps<RowStore::Streamed>(out, in, x, count)
                                     : copySteps<RowStore::Cached>(out, in, x, count);
}

size_t blendStepsAvx2(uint32_t* out, const uint32_t* a, const uint32_t* b, int weight, size_t x,
                      size_t count, RowStore store) {
  return store == RowStore::Streamed ? blendSteps<RowStore::Streamed>(out, a, b, weight, x, count)
                                     : blendSteps<RowStore::Cached>(out, a, b, weight, x, count);
}

}  // namespace scale
