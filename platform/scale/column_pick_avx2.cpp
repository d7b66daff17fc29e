// ColumnPick::run on x86-64: with AVX2 where it was prepared, eight output
// pixels picked out of each window's one load; else pixel by pixel.
#include <immintrin.h>

#include "platform/scale/column_pick.h"

namespace scale {

namespace {

__attribute__((target("avx2"))) void pickWindows(const std::vector<ColumnWindow>& windows,
                                                 const uint32_t* source, uint32_t* out) {
  for (const ColumnWindow& window : windows) {
    const __m256i pixels =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + window.source));
    const __m256i first =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(window.first)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + window.out),
                        _mm256_permutevar8x32_epi32(pixels, first));
  }
}

}  // namespace

void ColumnPick::run(const uint32_t* source, uint32_t* out) const {
  if (windows_.empty()) {
    runPixels(source, out);
  } else {
    pickWindows(windows_, source, out);
  }
}

}  // namespace scale
