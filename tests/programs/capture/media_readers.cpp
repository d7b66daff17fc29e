/*
 * Turns a PNG or WAV file into a plain struct whose fields the tests can compare. For a PNG,
 * readPng owns the file handle and the libpng structs, lets decode fill the image, and releases
 * them whether or not that worked. For a WAV, readWav takes the whole file as bytes and picks
 * numbers from fixed header offsets. A failure leaves `loaded` false but may leave other fields
 * set, so `loaded` has to be checked first.
 */
#include "tests/programs/capture/media_readers.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "platform/pixel.h"
#include "tests/programs/capture/tool_runner.h"

namespace capture_test {
namespace {

// Starts from the last byte, the highest: bytes 20 03 in hex give 3, then 0x320, which is 800.
uint32_t little(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

// Reads the header and, for 8-bit RGB, the rows. Kept free of objects with
// destructors: libpng leaves it by longjmp.
bool decode(png_structp png, png_infop info, std::FILE* file, PngImage* image) {
  // Must come before the libpng calls below: an error in one of them lands here again with a
  // nonzero value.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  image->width = static_cast<int>(png_get_image_width(png, info));
  image->height = static_cast<int>(png_get_image_height(png, info));
  image->bitDepth = png_get_bit_depth(png, info);
  image->colourType = png_get_color_type(png, info);
  // Other formats still count as loaded, with rgb left empty, so a test can check the type.
  if (image->bitDepth != 8 || image->colourType != PNG_COLOR_TYPE_RGB) return true;
  image->rgb.resize(static_cast<size_t>(image->width) * image->height * 3);
  for (int y = 0; y < image->height; ++y) {
    png_read_row(png, image->rgb.data() + static_cast<size_t>(y) * image->width * 3, nullptr);
  }
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

uint32_t PngImage::at(int x, int y) const {
  const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
  return platform::rgbValue({p[0], p[1], p[2]});
}

PngImage readPng(const std::filesystem::path& path) {
  PngImage image;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  image.loaded = decode(png, info, file, &image);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return image;
}

WavSound readWav(const std::filesystem::path& path) {
  WavSound sound;
  const std::vector<uint8_t> bytes = readBytes(path);
  constexpr size_t kHeader = 44;
  if (bytes.size() < kHeader || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVEfmt ", 8) != 0 ||
      std::memcmp(bytes.data() + 36, "data", 4) != 0) {
    return sound;
  }
  sound.riffSize = little(&bytes[4], 4);
  sound.format = static_cast<int>(little(&bytes[20], 2));
  sound.channels = static_cast<int>(little(&bytes[22], 2));
  sound.rate = static_cast<int>(little(&bytes[24], 4));
  sound.bitsPerSample = static_cast<int>(little(&bytes[34], 2));
  const uint32_t dataBytes = little(&bytes[40], 4);
  // A truncated file, or one with a further chunk after the data, stays unloaded although its
  // header fields are set.
  if (dataBytes != bytes.size() - kHeader) return sound;
  sound.samples.resize(dataBytes / 2);
  for (size_t i = 0; i < sound.samples.size(); ++i) {
    // The cast restores the sign: 0xFFFF becomes -1.
    sound.samples[i] = static_cast<int16_t>(little(&bytes[kHeader + 2 * i], 2));
  }
  sound.loaded = true;
  return sound;
}

}  // namespace capture_test
