// Which form of the scaler's hot loops runs. Each loop has a baseline form
// (SSE2, which every x86-64 processor has, or plain C++ elsewhere) and, on
// x86-64, an AVX2 one the processor is asked for at run time (the build
// targets the baseline); every form gives the same bytes.
#pragma once

namespace scale {

enum class Kernels { Baseline, Avx2 };

// The widest form this processor runs.
Kernels fastestKernels();

}  // namespace scale
