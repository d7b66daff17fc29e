#include "platform/scale/tap_filter.h"

#include <algorithm>

namespace scale {

// Every output pixel gets the same number of taps, even where the row is
// wide enough (the SSE2 kernel takes them two by two), `first` moved back at
// the row's far end so that each stays inside it.
void ColumnFilter::prepare(const std::vector<Taps>& columns, int sourceWidth) {
  count_ = 1;
  for (const Taps& taps : columns) count_ = std::max(count_, static_cast<int>(taps.weights.size()));
  count_ = std::min(count_ + count_ % 2, sourceWidth);
  first_.resize(columns.size());
  weights_.assign(columns.size() * count_ * 4, 0);
  for (size_t x = 0; x < columns.size(); ++x) {
    const int first = std::min(columns[x].first, sourceWidth - count_);
    first_[x] = first;
    for (size_t t = 0; t < columns[x].weights.size(); ++t) {
      std::fill_n(&weights_[4 * (x * count_ + (columns[x].first - first) + t)], 4,
                  static_cast<uint16_t>(columns[x].weights[t]));
    }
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
