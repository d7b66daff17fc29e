// JPEG encoding with libjpeg, for sample pictures and test fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/decode/jpeg.h"

namespace media {

// Encodes `image` as a baseline JPEG at `quality` (1..100). With `grey` the
// picture is stored as one greyscale component (the library's RGB to luma).
std::vector<uint8_t> encodeJpeg(const decode::RgbImage& image, int quality, bool grey = false);

// Encodes `image` the way the show's pictures are written: a baseline colour
// JPEG at `quality` whose chroma keeps every pixel (4:4:4), so a picture cut
// into one-pixel rows keeps each row's own colours. A `comment` is written
// as the file's comment marker.
std::vector<uint8_t> encodeShowJpeg(const decode::RgbImage& image, int quality,
                                    const std::string& comment = {});

// Encodes `image` as a four-component CMYK JPEG with no black ink (cyan
// 255 - R, magenta 255 - G, yellow 255 - B), stored inverted with an Adobe
// marker as print tools write them, so other readers see the same colours.
// A progressive JPEG of `image`, in the library's standard scans.
std::vector<uint8_t> encodeProgressiveJpeg(const decode::RgbImage& image, int quality);

std::vector<uint8_t> encodeCmykJpeg(const decode::RgbImage& image, int quality);

}  // namespace media
