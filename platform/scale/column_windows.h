// The AVX2 column passes' plan for one row across: groups of eight
// neighbouring output pixels whose source pixels lie within eight
// neighbouring ones (as in enlargements), so that each group loads that
// window once and picks its pixels out of it.
#pragma once

#include <cstdint>
#include <vector>

namespace scale {

struct ColumnWindow {
  static constexpr int kPixels = 8;
  int32_t out = 0;     // the group's first output pixel (the last group overlaps the one before)
  int32_t source = 0;  // the window's first source pixel
  uint8_t first[kPixels] = {};  // each output pixel's first source pixel, from the window's
};

// The windows of a row whose output pixel x takes `taps` source pixels from
// first[x] on, in sourceWidth pixels; groups from pixel 0 on, the last one
// ending at the row's end. Empty where some group's pixels do not fit in a
// window or the rows are narrower than one.
std::vector<ColumnWindow> columnWindows(const std::vector<int32_t>& first, int sourceWidth,
                                        int taps);

}  // namespace scale
