// ColumnBlend::run in plain C++, for processors without SSE2.
#include "platform/scale/column_blend.h"

#include <cstring>

namespace scale {

void ColumnBlend::run(const uint32_t* source, uint32_t* out) const {
  const auto* bytes = reinterpret_cast<const uint8_t*>(source);
  for (size_t x = 0; x < first_.size(); ++x) {
    const uint8_t* pair = bytes + 4 * static_cast<size_t>(first_[x]);
    const uint16_t* factor = &factors_[8 * x];
    uint8_t blended[4];
    // Adding 128 before the shift rounds halves up: bytes 10 and 20 at w = 64 give 1920 + 1280 +
    // 128 = 3328, which is 13.
    for (int c = 0; c < 4; ++c) {
      blended[c] =
          static_cast<uint8_t>((pair[c] * factor[c] + pair[c + 4] * factor[c + 4] + 128) >> 8);
    }
    // Copying bytes keeps their memory order on either endianness.
    std::memcpy(&out[x], blended, sizeof blended);
  }
}

}  // namespace scale
