// The kernels of an x86-64 processor: AVX2 where it has it.
#include "platform/scale/kernels.h"

namespace scale {

Kernels fastestKernels() {
  return __builtin_cpu_supports("avx2") ? Kernels::Avx2 : Kernels::Baseline;
}

}  // namespace scale
