// The horizontal pass of the sharp rule for one row: each output pixel is a
// blend of two neighbouring source pixels, byte by byte. The blend itself is
// the scaler's hot loop, written for SSE2 on x86-64 (column_blend_sse2.cpp)
// and in plain C++ elsewhere (column_blend_portable.cpp); CMake picks one.
#pragma once

#include <cstdint>
#include <vector>

namespace scale {

class ColumnBlend {
 public:
  // Output pixel x takes source pixels first[x] and first[x] + 1, the second
  // weighted second[x] / 256 (0 to 256). first[x] + 1 must lie in the row.
  void prepare(const std::vector<int>& first, const std::vector<int>& second);

  // out[x] = (source[first[x]] * (256 - w) + source[first[x] + 1] * w) / 256
  // per byte, rounded to nearest (halves up), for every x.
  void run(const uint32_t* source, uint32_t* out) const;

 private:
  std::vector<int32_t> first_;
  // Per output pixel, eight 16-bit factors: four times 256 - w (the first
  // pixel's bytes), four times w (the second's).
  std::vector<uint16_t> factors_;
};

}  // namespace scale
