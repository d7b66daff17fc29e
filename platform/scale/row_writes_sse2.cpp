// The scaler's row writes with SSE2: four pixels a step, streamed to memory
// past the cache or stored through it. The pixels before the first 16-byte
// boundary (32 where the AVX2 steps take the middle of the row) and after
// the last are written one by one.
#include <emmintrin.h>

#include <cstdint>

#include "platform/scale/row_writes.h"
#include "platform/scale/row_writes_avx2.h"

namespace scale {

namespace {

// Where the vector steps may start: a 16-byte boundary, 32 for AVX2.
bool aligned(const uint32_t* pixel, Kernels kernels) {
  const uintptr_t boundary = kernels == Kernels::Avx2 ? 32 : 16;
  return (reinterpret_cast<uintptr_t>(pixel) & (boundary - 1)) == 0;
}

__m128i load(const uint32_t* pixels) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
}

// Eight 16-bit bytes of a, b weighted and rounded: at most 255 * 256 + 128.
__m128i blendHalf(__m128i a, __m128i b, __m128i firstShare, __m128i secondShare) {
  const __m128i sum =
      _mm_add_epi16(_mm_mullo_epi16(a, firstShare), _mm_mullo_epi16(b, secondShare));
  return _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(128)), 8);
}

template <RowStore kStore>
void store(uint32_t* out, __m128i pixels) {
  if constexpr (kStore == RowStore::Streamed) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(out), pixels);
  } else {
    _mm_store_si128(reinterpret_cast<__m128i*>(out), pixels);
  }
}

uint32_t blendPixel(uint32_t a, uint32_t b, int weight) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sum = ((a >> shift) & 0xFF) * (256 - weight) + ((b >> shift) & 0xFF) * weight;
    out |= ((sum + 128) >> 8) << shift;
  }
  return out;
}

template <RowStore kStore>
void copyRow(uint32_t* out, const uint32_t* in, size_t count, Kernels kernels) {
  size_t x = 0;
  for (; x < count && !aligned(out + x, kernels); ++x) out[x] = in[x];
  if (kernels == Kernels::Avx2) x = copyStepsAvx2(out, in, x, count, kStore);
  for (; x + 4 <= count; x += 4) store<kStore>(out + x, load(in + x));
  for (; x < count; ++x) out[x] = in[x];
}

template <RowStore kStore>
void blendRow(uint32_t* out, const uint32_t* a, const uint32_t* b, int weight, size_t count,
              Kernels kernels) {
  const __m128i secondShare = _mm_set1_epi16(static_cast<short>(weight));
  const __m128i firstShare = _mm_set1_epi16(static_cast<short>(256 - weight));
  const __m128i zero = _mm_setzero_si128();
  size_t x = 0;
  for (; x < count && !aligned(out + x, kernels); ++x) out[x] = blendPixel(a[x], b[x], weight);
  if (kernels == Kernels::Avx2) x = blendStepsAvx2(out, a, b, weight, x, count, kStore);
  for (; x + 4 <= count; x += 4) {
    const __m128i first = load(a + x);
    const __m128i second = load(b + x);
    const __m128i low = blendHalf(_mm_unpacklo_epi8(first, zero), _mm_unpacklo_epi8(second, zero),
                                  firstShare, secondShare);
    const __m128i high = blendHalf(_mm_unpackhi_epi8(first, zero), _mm_unpackhi_epi8(second, zero),
                                   firstShare, secondShare);
    store<kStore>(out + x, _mm_packus_epi16(low, high));
  }
  for (; x < count; ++x) out[x] = blendPixel(a[x], b[x], weight);
}

}  // namespace

void writeCopy(uint32_t* out, const uint32_t* in, size_t count, RowStore store, Kernels kernels) {
  if (store == RowStore::Streamed) {
    copyRow<RowStore::Streamed>(out, in, count, kernels);
  } else {
    copyRow<RowStore::Cached>(out, in, count, kernels);
  }
}

void writeBlend(uint32_t* out, const uint32_t* a, const uint32_t* b, int weight, size_t count,
                RowStore store, Kernels kernels) {
  if (store == RowStore::Streamed) {
    blendRow<RowStore::Streamed>(out, a, b, weight, count, kernels);
  } else {
    blendRow<RowStore::Cached>(out, a, b, weight, count, kernels);
  }
}

void finishWrites() {
  _mm_sfence();
}

}  // namespace scale
