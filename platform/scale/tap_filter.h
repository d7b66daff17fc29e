// The scaler's path for reductions, where an output pixel takes more than two
// source pixels: each pass weighs any number of taps, byte by byte, with the
// arithmetic of the two-tap kernels (column_blend.h, row_writes.h), so a
// two-tap output comes out the same on either path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scale/scale_taps.h"

namespace scale {

// One row across: output pixel x weighs `count` source pixels from first[x].
class ColumnFilter {
 public:
  void prepare(const std::vector<Taps>& columns, int sourceWidth);
  // out[x] = (sum over t of source[first[x] + t] * weight[x][t] + 128) / 256
  // per byte, for every x. Written for SSE2 on x86-64 (tap_filter_sse2.cpp)
  // and in plain C++ elsewhere (tap_filter_portable.cpp).
  void run(const uint32_t* source, uint32_t* out) const;

 private:
  int count_ = 1;  // taps per output pixel, zero weights padding the shorter
  std::vector<int32_t> first_;
  std::vector<uint16_t> weights_;  // count_ per output pixel, each four times
};

// out[x] = (sum over t of rows[t][x] * weights[t] + 128) / 256 per byte, for
// `width` pixels, the weights summing to 256; `sums` is working memory.
void filterRows(const uint32_t* const* rows, const int* weights, size_t count, uint32_t* out,
                size_t width, std::vector<uint16_t>& sums);

}  // namespace scale
