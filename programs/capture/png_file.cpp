#include "programs/capture/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace capture {
namespace {

// Fast compression: a run writes thousands of frames, and the strips
// compress poorly at any level.
constexpr int kCompressionLevel = 1;
// A frame's file reaches the system in a few writes rather than dozens.
constexpr size_t kFileBuffer = 256 * 1024;

void keepError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Kept free of objects with destructors: libpng leaves it by longjmp.
bool encode(png_structp png, png_infop info, std::FILE* file, const RgbFrame& frame) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_compression_level(png, kCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) png_write_row(png, frame.at(0, y));
  png_write_end(png, info);
  return true;
}

bool writePng(std::FILE* file, const RgbFrame& frame, std::string& reason) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, keepError, ignoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    reason = "out of memory";
    return false;
  }
  errno = 0;
  const bool written = encode(png, info, file, frame);
  png_destroy_write_struct(&png, &info);
  if (!written && errno != 0) reason += std::string(" (") + std::strerror(errno) + ")";
  return written;
}

}  // namespace

bool writePngFile(const std::filesystem::path& path, const RgbFrame& frame, std::string& reason) {
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (!file) {
    reason = std::strerror(errno);
    return false;
  }
  // Each thread's own buffer: stdio would take a page-sized one.
  thread_local std::vector<char> buffer(kFileBuffer);
  std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  const bool written = writePng(file, frame, reason);
  const bool closed = std::fclose(file) == 0;
  if (written && !closed) reason = std::strerror(errno);
  return written && closed;
}

}  // namespace capture
