#include "platform/scale/tap_filter.h"

#include <algorithm>
#include <cstring>

namespace scale {

// Every output pixel gets the same number of taps, `first` moved back at the
// row's far end so that each stays inside it.
void ColumnFilter::prepare(const std::vector<Taps>& columns, int sourceWidth) {
  count_ = 1;
  for (const Taps& taps : columns) count_ = std::max(count_, static_cast<int>(taps.weights.size()));
  count_ = std::min(count_, sourceWidth);
  first_.resize(columns.size());
  weights_.assign(columns.size() * count_, 0);
  for (size_t x = 0; x < columns.size(); ++x) {
    const int first = std::min(columns[x].first, sourceWidth - count_);
    first_[x] = first;
    for (size_t t = 0; t < columns[x].weights.size(); ++t) {
      weights_[x * count_ + (columns[x].first - first) + t] =
          static_cast<uint16_t>(columns[x].weights[t]);
    }
  }
}

// The sums stay below 255 * 256 + 128, so 32 bits hold them with room.
void ColumnFilter::run(const uint32_t* source, uint32_t* out) const {
  const auto* bytes = reinterpret_cast<const uint8_t*>(source);
  for (size_t x = 0; x < first_.size(); ++x) {
    const uint8_t* pixels = bytes + 4 * static_cast<size_t>(first_[x]);
    const uint16_t* weight = &weights_[x * count_];
    uint32_t sums[4] = {128, 128, 128, 128};
    for (int t = 0; t < count_; ++t) {
      for (int c = 0; c < 4; ++c) sums[c] += uint32_t{pixels[4 * t + c]} * weight[t];
    }
    uint8_t filtered[4];
    for (int c = 0; c < 4; ++c) filtered[c] = static_cast<uint8_t>(sums[c] >> 8);
    std::memcpy(&out[x], filtered, sizeof filtered);
  }
}

// Tap by tap over the whole row, in 16 bits (the sums stay below
// 255 * 256 + 128), so the loops vectorise.
void filterRows(const uint32_t* const* rows, const int* weights, size_t count, uint32_t* out,
                size_t width, std::vector<uint16_t>& sums) {
  const size_t bytes = width * 4;
  sums.assign(bytes, 128);
  for (size_t t = 0; t < count; ++t) {
    const auto* row = reinterpret_cast<const uint8_t*>(rows[t]);
    const auto weight = static_cast<uint16_t>(weights[t]);
    for (size_t i = 0; i < bytes; ++i) sums[i] = static_cast<uint16_t>(sums[i] + row[i] * weight);
  }
  auto* target = reinterpret_cast<uint8_t*>(out);
  for (size_t i = 0; i < bytes; ++i) target[i] = static_cast<uint8_t>(sums[i] >> 8);
}

}  // namespace scale
