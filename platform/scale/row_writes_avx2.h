// The AVX2 steps of the row writes (row_writes_avx2.cpp), called by their
// SSE2 forms where the processor has AVX2: from pixel x on, out + x on a
// 32-byte boundary, eight pixels a step while eight remain, streamed past
// the cache or stored through it as `store` says. Each returns the pixel it
// stopped at, for the SSE2 form to finish.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/scale/row_writes.h"

namespace scale {

size_t copyStepsAvx2(uint32_t* out, const uint32_t* in, size_t x, size_t count, RowStore store);
size_t blendStepsAvx2(uint32_t* out, const uint32_t* a, const uint32_t* b, int weight, size_t x,
                      size_t count, RowStore store);

}  // namespace scale
