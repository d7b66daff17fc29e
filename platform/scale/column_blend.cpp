/*
 * Turns each output pixel's source index and weight into the tables that run reads, rebuilding
 * them all on each call.
 */
#include "platform/scale/column_blend.h"

#include <algorithm>

namespace scale {

void ColumnBlend::prepare(const std::vector<int>& first, const std::vector<int>& second,
                          int sourceWidth, Kernels kernels) {
  first_.assign(first.begin(), first.end());
  factors_.resize(first.size() * 8);
  for (size_t x = 0; x < first.size(); ++x) {
    const auto weight = static_cast<uint16_t>(second[x]);
    std::fill_n(&factors_[8 * x], 4, static_cast<uint16_t>(256 - weight));
    std::fill_n(&factors_[8 * x + 4], 4, weight);
  }
  windows_ = kernels == Kernels::Avx2 ? columnWindows(first_, sourceWidth, 2)
                                      : std::vector<ColumnWindow>{};
  windowWeights_.clear();
  // Weights are looked up from window.out because groups may overlap: 10 output pixels give groups
  // at 0 and 2, so pixels 2 to 7 appear twice.
  for (const ColumnWindow& window : windows_) {
    for (const int i : {0, 1, 4, 5, 2, 3, 6, 7}) {
      windowWeights_.insert(windowWeights_.end(), 4, factors_[8 * (window.out + i) + 4]);
    }
  }
}

}  // namespace scale
