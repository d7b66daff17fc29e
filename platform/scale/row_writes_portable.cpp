// The scaler's row writes in plain C++, for processors without SSE2.
#include <cstring>

#include "platform/scale/row_writes.h"

namespace scale {

void writeCopy(uint32_t* out, const uint32_t* in, size_t count, RowStore, Kernels) {
  std::memcpy(out, in, count * sizeof(uint32_t));
}

// The sum and its rounding fit 16 bits (255 * 256 + 128).
void writeBlend(uint32_t* out, const uint32_t* a, const uint32_t* b, int weight, size_t count,
                RowStore, Kernels) {
  const auto* first = reinterpret_cast<const uint8_t*>(a);
  const auto* second = reinterpret_cast<const uint8_t*>(b);
  auto* bytes = reinterpret_cast<uint8_t*>(out);
  const auto secondShare = static_cast<uint16_t>(weight);
  const auto firstShare = static_cast<uint16_t>(256 - weight);
  for (size_t i = 0; i < count * sizeof(uint32_t); ++i) {
    bytes[i] = static_cast<uint8_t>(
        static_cast<uint16_t>(first[i] * firstShare + second[i] * secondShare + 128) >> 8);
  }
}

void finishWrites() {}

}  // namespace scale
