// ColumnFilter::run in plain C++, for processors without SSE2.
#include <cstring>

#include "platform/scale/tap_filter.h"

namespace scale {

// The sums stay below 255 * 256 + 128, so 32 bits hold them with room.
void ColumnFilter::run(const uint32_t* source, uint32_t* out) const {
  const auto* bytes = reinterpret_cast<const uint8_t*>(source);
  for (size_t x = 0; x < first_.size(); ++x) {
    const uint8_t* pixels = bytes + 4 * static_cast<size_t>(first_[x]);
    const uint16_t* weight = &weights_[4 * x * count_];
    uint32_t sums[4] = {128, 128, 128, 128};
    for (int t = 0; t < count_; ++t) {
      for (int c = 0; c < 4; ++c) sums[c] += uint32_t{pixels[4 * t + c]} * weight[4 * t + c];
    }
    uint8_t filtered[4];
    for (int c = 0; c < 4; ++c) filtered[c] = static_cast<uint8_t>(sums[c] >> 8);
    std::memcpy(&out[x], filtered, sizeof filtered);
  }
}

}  // namespace scale
