// The screen's 32-bit pixels: red, green and blue bytes, green in bits 8-15,
// red in bits 16-23 and blue in bits 0-7 ("red high"), or red and blue the
// other way round when the display keeps red low. The top byte is unused
// and written as 0.
#pragma once

#include <cstdint>

namespace platform {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

constexpr uint32_t packPixel(Rgb colour, bool redHigh) {
  const uint32_t r = colour.red;
  const uint32_t g = colour.green;
  const uint32_t b = colour.blue;
  return redHigh ? (r << 16) | (g << 8) | b : (b << 16) | (g << 8) | r;
}

constexpr Rgb unpackPixel(uint32_t pixel, bool redHigh) {
  const auto high = static_cast<uint8_t>(pixel >> 16);
  const auto mid = static_cast<uint8_t>(pixel >> 8);
  const auto low = static_cast<uint8_t>(pixel);
  return redHigh ? Rgb{high, mid, low} : Rgb{low, mid, high};
}

// The colour as 0xRRGGBB, the pixel a red-high display would hold.
constexpr uint32_t rgbValue(Rgb colour) {
  return packPixel(colour, true);
}

}  // namespace platform
