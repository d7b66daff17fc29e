/*
 * Unpacks a device image into rows of three bytes a pixel, red first and without padding, and can
 * tell whether a frame is entirely white.
 */
#include "tools/capture/rgb_frame.h"

#include <algorithm>

#include "platform/pixel.h"

namespace capture {

void RgbFrame::assign(const headless::Image& image) {
  width = image.width;
  height = image.height;
  const size_t count = static_cast<size_t>(width) * height;
  // A frame object used again for the same size keeps its memory.
  rgb.resize(count * 3);
  uint8_t* out = rgb.data();
  for (size_t i = 0; i < count; ++i) {
    const platform::Rgb colour = platform::unpackPixel(image.pixels[i], image.redHigh);
    out[0] = colour.red;
    out[1] = colour.green;
    out[2] = colour.blue;
    out += 3;
  }
}

// An empty frame counts as white too.
bool RgbFrame::allWhite() const {
  return std::all_of(rgb.begin(), rgb.end(), [](uint8_t byte) { return byte == 255; });
}

}  // namespace capture
