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
  if (kernels != Kernels::Avx2 || !prepareWindows(sourceWidth)) {
    windows_.clear();
    windowWeights_.clear();
  }
}

// Groups of eight output pixels from 0 on, the last one ending at the row's
// end; each window starts at the group's first pair, or earlier where that
// would run past the source row. False where a group's pairs do not fit in
// eight source pixels, or the rows are narrower than a group.
bool ColumnBlend::prepareWindows(int sourceWidth) {
  constexpr int kGroup = 8;
  const auto width = static_cast<int>(first_.size());
  if (width < kGroup || sourceWidth < kGroup) return false;
  windows_.clear();
  windowWeights_.clear();
  for (int start = 0; start < width; start += kGroup) {
    Window window;
    window.out = std::min(start, width - kGroup);
    window.source = std::min(first_[window.out], sourceWidth - kGroup);
    for (int i = 0; i < kGroup; ++i) {
      const int offset = first_[window.out + i] - window.source;
      if (offset < 0 || offset + 1 >= kGroup) return false;
      window.first[i] = static_cast<uint8_t>(offset);
    }
    windows_.push_back(window);
    for (const int i : {0, 1, 4, 5, 2, 3, 6, 7}) {
      windowWeights_.insert(windowWeights_.end(), 4, factors_[8 * (window.out + i) + 4]);
    }
  }
  return true;
}

}  // namespace scale
