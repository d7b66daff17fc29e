#include "programs/media/jpeg_header.h"

#include <csetjmp>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace media {
namespace {

struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpBack(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<ErrorJump*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->back, 1);
}

void stayQuiet(j_common_ptr, int) {}

const char* nameOf(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE:
      return "greyscale";
    case JCS_YCbCr:
      return "YCbCr";
    case JCS_RGB:
      return "RGB";
    case JCS_CMYK:
      return "CMYK";
    case JCS_YCCK:
      return "YCCK";
    default:
      return "unknown";
  }
}

}  // namespace

JpegHeader readJpegHeader(const uint8_t* data, size_t size) {
  JpegHeader header;
  jpeg_decompress_struct cinfo{};
  ErrorJump errors{};
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jumpBack;
  errors.manager.emit_message = stayQuiet;
  if (setjmp(errors.back) != 0) {
    header.problem = errors.message;
    jpeg_destroy_decompress(&cinfo);
    return header;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  header.read = true;
  header.width = static_cast<int>(cinfo.image_width);
  header.height = static_cast<int>(cinfo.image_height);
  header.components = cinfo.num_components;
  header.colourSpace = nameOf(cinfo.jpeg_color_space);
  jpeg_destroy_decompress(&cinfo);
  return header;
}

}  // namespace media
