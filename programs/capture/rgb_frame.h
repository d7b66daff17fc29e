// A composed image as packed 8-bit RGB, the form PNG files and ffmpeg take.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/headless/headless_device.h"

namespace capture {

// `count` pixels of the screen's byte order as packed RGB.
void unpackRgb(const uint32_t* pixels, size_t count, bool redHigh, uint8_t* out);

struct RgbFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, top row first

  // Refills this frame from the image, whatever its byte order.
  void assign(const headless::Image& image);
  bool allWhite() const;
  const uint8_t* at(int x, int y) const {
    return rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
  }
};

}  // namespace capture
