// The nearest-neighbour pass for one row across: each output pixel a copy of
// one source pixel. On x86-64 processors with AVX2 (column_pick_avx2.cpp)
// eight output pixels a step are picked out of one load of eight source
// pixels where they fit (column_windows.h); elsewhere, and where they do not,
// pixel by pixel (column_pick_portable.cpp on other processors).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scale/column_windows.h"
#include "platform/scale/kernels.h"

namespace scale {

class ColumnPick {
 public:
  // Output pixel x takes source pixel first[x] of a row sourceWidth wide.
  void prepare(const std::vector<int>& first, int sourceWidth, Kernels kernels);

  // out[x] = source[first[x]] for every x.
  void run(const uint32_t* source, uint32_t* out) const;

 private:
  void runPixels(const uint32_t* source, uint32_t* out) const;

  std::vector<int32_t> first_;
  std::vector<ColumnWindow> windows_;  // empty where the AVX2 form does not run
};

}  // namespace scale
