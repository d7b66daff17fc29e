// JPEG pictures decoded with libjpeg: bytes in, 8-bit RGB rows out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace decode {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, top row first
};

// True when the data starts with the JPEG start-of-image marker FF D8.
bool looksLikeJpeg(const uint8_t* data, size_t size);

// Decodes the whole picture at full size with the accurate integer DCT into
// RGB (greyscale expanded). Returns false, leaving `image` empty, when the
// header can't be read, the picture would take more than 256 MiB, or it can't
// be delivered as RGB (CMYK, YCCK). A fatal error part-way through the rows
// (or in the end-of-image checks after them) keeps the image at full size;
// rows not decoded stay black. Data cut short reads as if an end-of-image
// marker followed. The library's warnings and messages are never printed.
bool decodeJpeg(const uint8_t* data, size_t size, RgbImage& image);

}  // namespace decode
