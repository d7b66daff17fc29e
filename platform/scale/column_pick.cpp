/*
 * Keeps each output pixel's source index and copies by it, planning window groups only for AVX2.
 */
#include "platform/scale/column_pick.h"

#include <cstddef>

namespace scale {

void ColumnPick::prepare(const std::vector<int>& first, int sourceWidth, Kernels kernels) {
  first_.assign(first.begin(), first.end());
  // With one tap, offset 7 still fits a window.
  windows_ = kernels == Kernels::Avx2 ? columnWindows(first_, sourceWidth, 1)
                                      : std::vector<ColumnWindow>{};
}

void ColumnPick::runPixels(const uint32_t* source, uint32_t* out) const {
  for (size_t x = 0; x < first_.size(); ++x) out[x] = source[first_[x]];
}

}  // namespace scale
