// What a JPEG's header says, read with libjpeg, for explaining why the
// intro's decoder refuses a file that starts like a JPEG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace media {

struct JpegHeader {
  bool read = false;    // false: libjpeg could not read the header
  std::string problem;  // libjpeg's message when it could not
  int width = 0;
  int height = 0;
  int components = 0;
  std::string colourSpace;  // "greyscale", "YCbCr", "RGB", "CMYK", "YCCK" or "unknown"
};

JpegHeader readJpegHeader(const uint8_t* data, size_t size);

}  // namespace media
