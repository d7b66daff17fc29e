// Other processors have the plain loops alone.
#include "platform/scale/kernels.h"

namespace scale {

Kernels fastestKernels() {
  return Kernels::Baseline;
}

}  // namespace scale
