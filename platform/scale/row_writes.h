// The scaler's output rows: copies and blends written to the target once.
// The SSE2 form (row_writes_sse2.cpp) streams a whole picture's rows past
// the cache, which the window's pixels, read next by the display server,
// would only crowd, and writes a row its caller reads at once through it;
// its AVX2 steps (row_writes_avx2.cpp) take the middle of each row where
// `kernels` says so. The plain form (row_writes_portable.cpp) serves other
// processors. CMake picks the files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/scale/kernels.h"

namespace scale {

enum class RowStore { Streamed, Cached };

// out[x] = in[x] for count pixels.
void writeCopy(uint32_t* out, const uint32_t* in, size_t count, RowStore store, Kernels kernels);

// out[x] = (a[x] * (256 - weight) + b[x] * weight) / 256 per byte, rounded
// to nearest (halves up), for count pixels; weight 0 to 256.
void writeBlend(uint32_t* out, const uint32_t* a, const uint32_t* b, int weight, size_t count,
                RowStore store, Kernels kernels);

// After the last row: the writes are complete before anyone else reads them.
void finishWrites();

}  // namespace scale
