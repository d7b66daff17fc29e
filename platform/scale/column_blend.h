// The horizontal pass of the sharp rule for one row: each output pixel is a
// blend of two neighbouring source pixels, byte by byte. The blend itself is
// the scaler's hot loop, written for SSE2 on x86-64 (column_blend_sse2.cpp),
// with an AVX2 form beside it (column_blend_avx2.cpp), and in plain C++
// elsewhere (column_blend_portable.cpp); CMake picks the files.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scale/column_windows.h"
#include "platform/scale/kernels.h"

namespace scale {

class ColumnBlend {
 public:
  // Output pixel x takes source pixels first[x] and first[x] + 1, the second
  // weighted second[x] / 256 (0 to 256). first[x] + 1 must lie in the row,
  // which is sourceWidth pixels wide.
  void prepare(const std::vector<int>& first, const std::vector<int>& second, int sourceWidth,
               Kernels kernels);

  // out[x] = (source[first[x]] * (256 - w) + source[first[x] + 1] * w) / 256
  // per byte, rounded to nearest (halves up), for every x.
  void run(const uint32_t* source, uint32_t* out) const;

 private:
  void runWindows(const uint32_t* source, uint32_t* out) const;  // AVX2

  std::vector<int32_t> first_;
  // Per output pixel, eight 16-bit factors: four times 256 - w (the first
  // pixel's bytes), four times w (the second's).
  std::vector<uint16_t> factors_;

  // The AVX2 form's groups (column_windows.h), empty where it does not run.
  std::vector<ColumnWindow> windows_;
  // Per group, w four times for each output pixel, in the order the kernel
  // widens them: pixels 0, 1, 4, 5, then 2, 3, 6, 7.
  std::vector<uint16_t> windowWeights_;
};

}  // namespace scale
