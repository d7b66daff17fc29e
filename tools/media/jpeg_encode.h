// JPEG encoding with libjpeg, for sample pictures and test fixtures.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/decode/jpeg.h"

namespace media {

// Encodes `image` as a baseline JPEG at `quality` (1..100). With `grey` the
// picture is stored as one greyscale component (the library's RGB to luma).
std::vector<uint8_t> encodeJpeg(const decode::RgbImage& image, int quality, bool grey = false);

// Encodes `image` as a four-component CMYK JPEG (C = 255 - R, M = 255 - G,
// Y = 255 - B, K = 0), as some print tools write them.
std::vector<uint8_t> encodeCmykJpeg(const decode::RgbImage& image, int quality);

}  // namespace media
