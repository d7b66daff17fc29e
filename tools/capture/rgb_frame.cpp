#include "tools/capture/rgb_frame.h"

#include <algorithm>

namespace capture {

void RgbFrame::assign(const headless::Image& image) {
  width = image.width;
  height = image.height;
  const size_t count = static_cast<size_t>(width) * height;
  rgb.resize(count * 3);
  // The red byte's place in a 32-bit pixel, and blue's opposite it.
  const int redShift = image.redHigh ? 16 : 0;
  const int blueShift = 16 - redShift;
  uint8_t* out = rgb.data();
  for (size_t i = 0; i < count; ++i) {
    const uint32_t pixel = image.pixels[i];
    out[0] = static_cast<uint8_t>(pixel >> redShift);
    out[1] = static_cast<uint8_t>(pixel >> 8);
    out[2] = static_cast<uint8_t>(pixel >> blueShift);
    out += 3;
  }
}

bool RgbFrame::allWhite() const {
  return std::all_of(rgb.begin(), rgb.end(), [](uint8_t byte) { return byte == 255; });
}

}  // namespace capture
