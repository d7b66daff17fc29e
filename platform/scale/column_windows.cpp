#include "platform/scale/column_windows.h"

#include <algorithm>

namespace scale {

// Each window starts at its group's first source pixel, or earlier where
// that would run past the source row.
std::vector<ColumnWindow> columnWindows(const std::vector<int32_t>& first, int sourceWidth,
                                        int taps) {
  constexpr int kPixels = ColumnWindow::kPixels;
  const auto width = static_cast<int>(first.size());
  if (width < kPixels || sourceWidth < kPixels) return {};
  std::vector<ColumnWindow> windows;
  for (int start = 0; start < width; start += kPixels) {
    ColumnWindow window;
    window.out = std::min(start, width - kPixels);
    window.source = std::min(first[window.out], sourceWidth - kPixels);
    for (int i = 0; i < kPixels; ++i) {
      const int offset = first[window.out + i] - window.source;
      if (offset < 0 || offset + taps > kPixels) return {};
      window.first[i] = static_cast<uint8_t>(offset);
    }
    windows.push_back(window);
  }
  return windows;
}

}  // namespace scale
