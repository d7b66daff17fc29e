#include "platform/scale/column_blend.h"

#include <algorithm>

namespace scale {

void ColumnBlend::prepare(const std::vector<int>& first, const std::vector<int>& second) {
  first_.assign(first.begin(), first.end());
  factors_.resize(first.size() * 8);
  for (size_t x = 0; x < first.size(); ++x) {
    const auto weight = static_cast<uint16_t>(second[x]);
    std::fill_n(&factors_[8 * x], 4, static_cast<uint16_t>(256 - weight));
    std::fill_n(&factors_[8 * x + 4], 4, weight);
  }
}

}  // namespace scale
