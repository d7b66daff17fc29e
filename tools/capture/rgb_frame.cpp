#include "tools/capture/rgb_frame.h"

#include <algorithm>

namespace capture {

namespace {

// The red byte's place in a 32-bit pixel, and blue's opposite it; constant,
// so the loop vectorises.
template <int kRedShift>
void unpack(const uint32_t* pixels, size_t count, uint8_t* out) {
  constexpr int kBlueShift = 16 - kRedShift;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t pixel = pixels[i];
    out[3 * i] = static_cast<uint8_t>(pixel >> kRedShift);
    out[3 * i + 1] = static_cast<uint8_t>(pixel >> 8);
    out[3 * i + 2] = static_cast<uint8_t>(pixel >> kBlueShift);
  }
}

}  // namespace

void RgbFrame::assign(const headless::Image& image) {
  width = image.width;
  height = image.height;
  const size_t count = static_cast<size_t>(width) * height;
  rgb.resize(count * 3);
  if (image.redHigh) {
    unpack<16>(image.pixels, count, rgb.data());
  } else {
    unpack<0>(image.pixels, count, rgb.data());
  }
}

bool RgbFrame::allWhite() const {
  return std::all_of(rgb.begin(), rgb.end(), [](uint8_t byte) { return byte == 255; });
}

}  // namespace capture
