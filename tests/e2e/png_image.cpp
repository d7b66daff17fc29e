/*
 * Loads PNGs through libpng's simplified API, giving nullopt if either reading step fails, and
 * builds numbered frame paths.
 */
#include "tests/e2e/png_image.h"

#include <png.h>

#include <cstdio>

std::optional<RgbImage> readPng(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  RgbImage result;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  // Stride 0 means tightly packed rows, which RgbImage::at relies on.
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return result;
}

std::string frameFile(const std::string& dir, int number) {
  char name[32];
  // Pads to six digits: 42 gives /frame-000042.png.
  std::snprintf(name, sizeof name, "/frame-%06d.png", number);
  return dir + name;
}
