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

// A progressive JPEG of `image`, in the library's standard scans.
std::vector<uint8_t> encodeProgressiveJpeg(const decode::RgbImage& image, int quality);

// A greyscale progressive JPEG of `image`, arithmetic-coded, in `scans`
// scans (1 to 694): the DC, then the AC coefficients one at a time, each bit
// by bit. A test fixture: no encoder writes so many scans for a picture.
std::vector<uint8_t> encodeArithmeticScansJpeg(const decode::RgbImage& image, int quality,
                                               int scans);

// Encodes `image` as a four-component CMYK JPEG with no black ink (cyan
// 255 - R, magenta 255 - G, yellow 255 - B), stored inverted with an Adobe
// marker as print tools write them, so other readers see the same colours.
std::vector<uint8_t> encodeCmykJpeg(const decode::RgbImage& image, int quality);

}  // namespace media
