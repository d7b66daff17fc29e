// Picture fixtures: images whose every row is told apart by its colours.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/decode/jpeg.h"

namespace support {

// A w x h picture whose rows differ from each other and whose columns vary
// along each row.
decode::RgbImage rowPicture(int width, int height, int seed = 0);

// The picture as a JPEG, and that JPEG decoded again: the exact pixels the
// intro will have.
std::vector<uint8_t> jpegOf(const decode::RgbImage& image, bool grey = false);
decode::RgbImage decoded(const std::vector<uint8_t>& jpeg);

// The red, green and blue of picture pixel (x, y) as 0xRRGGBB.
uint32_t rgbAt(const decode::RgbImage& image, int x, int y);

}  // namespace support
