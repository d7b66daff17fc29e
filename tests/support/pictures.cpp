/*
 * Makes test pictures by formula, passes them through the JPEG encoder and decoder, and reads
 * single pixels back in the 0xRRGGBB form used for comparing.
 */
#include "tests/support/pictures.h"

#include "platform/pixel.h"
#include "samples/jpeg_encode.h"

namespace support {

// Red and green repeat every 256 rows, so blue steps by 90 there: with seed 0, column 0 is (0, 0,
// 0) in row 0 and (0, 0, 90) in row 256.
decode::RgbImage rowPicture(int width, int height, int seed) {
  decode::RgbImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  uint8_t* p = image.rgb.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      *p++ = static_cast<uint8_t>(y + seed);
      *p++ = static_cast<uint8_t>((y * 7 + x / 8) ^ seed);
      *p++ = static_cast<uint8_t>(x / 3 + (y / 256) * 90);
    }
  }
  return image;
}

std::vector<uint8_t> jpegOf(const decode::RgbImage& image, bool grey) {
  return media::encodeJpeg(image, 95, grey);
}

decode::RgbImage decoded(const std::vector<uint8_t>& jpeg) {
  decode::RgbImage image;
  decode::decodeJpeg(jpeg.data(), jpeg.size(), image);
  return image;
}

uint32_t rgbAt(const decode::RgbImage& image, int x, int y) {
  const uint8_t* p = &image.rgb[(size_t(y) * image.width + x) * 3];
  return platform::rgbValue({p[0], p[1], p[2]});
}

}  // namespace support
