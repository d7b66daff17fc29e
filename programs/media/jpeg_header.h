// What a JPEG's header says, read with libjpeg: why the intro's decoder
// refuses a file that starts like a JPEG, the note drifnox-media leaves in
// its comment, and the camera's orientation, which the intro ignores.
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
  std::string comment;      // the first comment marker's text
  // The Exif orientation: 1 upright; 6 and 8 want the picture turned a
  // quarter (right, left), 3 a half; 2, 4, 5 and 7 mirror it as well.
  int orientation = 1;
};

JpegHeader readJpegHeader(const uint8_t* data, size_t size);

}  // namespace media
