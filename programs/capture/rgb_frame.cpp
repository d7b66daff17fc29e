/*
 * Turns 32-bit pixels into three bytes each, in red, green, blue order, testing the byte order
 * once per call instead of once per pixel.
 */
#include "programs/capture/rgb_frame.h"

#include <algorithm>

#include "platform/pixel.h"

namespace capture {

namespace {

// The byte order a constant, so the loop vectorises.
template <bool kRedHigh>
void unpack(const uint32_t* pixels, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; ++i) {
    const platform::Rgb colour = platform::unpackPixel(pixels[i], kRedHigh);
    out[3 * i] = colour.red;
    out[3 * i + 1] = colour.green;
    out[3 * i + 2] = colour.blue;
  }
}

}  // namespace

void unpackRgb(const uint32_t* pixels, size_t count, bool redHigh, uint8_t* out) {
  if (redHigh) {
    unpack<true>(pixels, count, out);
  } else {
    unpack<false>(pixels, count, out);
  }
}

void RgbFrame::assign(const headless::Image& image) {
  width = image.width;
  height = image.height;
  // The cast makes the product a size_t; in int it could overflow.
  const size_t count = static_cast<size_t>(width) * height;
  rgb.resize(count * 3);
  unpackRgb(image.pixels, count, image.redHigh, rgb.data());
}

bool RgbFrame::allWhite() const {
  // An empty frame also counts as all white, since all_of is true over no bytes.
  return std::all_of(rgb.begin(), rgb.end(), [](uint8_t byte) { return byte == 255; });
}

}  // namespace capture
