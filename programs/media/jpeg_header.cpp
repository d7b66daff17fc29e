/*
 * Reads a JPEG's header through libjpeg, without decoding the picture, and copies what it finds
 * into a JpegHeader. libjpeg reports a fatal error through a callback that must not return, so
 * jumpBack stores the message and jumps to the setjmp in readJpegHeader, which cleans up and
 * returns the problem. The comment and Exif markers have to be asked for before the header is
 * read, and copied before the decompressor is destroyed.
 */
#include "programs/media/jpeg_header.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace media {
namespace {

struct ErrorJump {
  // Must stay the first member: jumpBack casts libjpeg's pointer to the manager into a pointer to
  // the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpBack(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<ErrorJump*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->back, 1);
}

// Replaces libjpeg's own handler, which would print warnings to stderr.
void stayQuiet(j_common_ptr, int) {}

// The orientation tag (0x0112) of IFD0 in an APP1 marker's Exif block; 1
// (upright) when there is none. Every offset is checked against the block.
int exifOrientation(const uint8_t* data, size_t size) {
  static const uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  // Six bytes of identifier and the eight of the TIFF header must be there, so the reads of
  // tiff[0] to tiff[7] below need no further check.
  if (size < sizeof kExif + 8 || !std::equal(kExif, kExif + sizeof kExif, data)) return 1;
  const uint8_t* tiff = data + sizeof kExif;
  const size_t length = size - sizeof kExif;
  const bool little = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
  auto read16 = [&](size_t at) {
    return little ? uint32_t(tiff[at] | tiff[at + 1] << 8) : uint32_t(tiff[at] << 8 | tiff[at + 1]);
  };
  auto read32 = [&](size_t at) {
    return little ? read16(at) | read16(at + 2) << 16 : read16(at) << 16 | read16(at + 2);
  };
  // Held in 64 bits so that adding to an offset near 0xFFFFFFFF can't wrap past the length checks.
  const uint64_t ifd = read32(4);
  if (ifd + 2 > length) return 1;
  const uint32_t entries = read16(size_t(ifd));
  for (uint32_t i = 0; i < entries; ++i) {
    // Entries take 12 bytes after a two-byte count: with the directory at 8, entry 1 starts at 22.
    // Tag, type and value sit at 0, 2 and 8 within it; type 3 is a 16-bit number.
    const uint64_t entry = ifd + 2 + uint64_t{i} * 12;
    if (entry + 12 > length) return 1;
    if (read16(size_t(entry)) == 0x0112 && read16(size_t(entry) + 2) == 3) {
      const uint32_t value = read16(size_t(entry) + 8);
      return value >= 1 && value <= 8 ? int(value) : 1;
    }
  }
  return 1;
}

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
  // Zeroed so that the cleanup after a jump finds no memory manager to free if creation itself
  // failed.
  jpeg_decompress_struct cinfo{};
  ErrorJump errors{};
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jumpBack;
  errors.manager.emit_message = stayQuiet;
  // Set before the first libjpeg call that can fail. The header's fields are filled only after
  // jpeg_read_header returns, so a failed read leaves their defaults.
  if (setjmp(errors.back) != 0) {
    header.problem = errors.message;
    jpeg_destroy_decompress(&cinfo);
    return header;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  // libjpeg drops these markers unless told to save them; 0xffff is enough for a marker of any
  // length.
  jpeg_save_markers(&cinfo, JPEG_COM, 0xffff);
  jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xffff);
  jpeg_read_header(&cinfo, TRUE);
  // An empty comment, or an APP1 block that yields 1 (XMP uses APP1 too), leaves the search open
  // for a later marker.
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
    if (m->marker == JPEG_COM && header.comment.empty()) {
      header.comment.assign(reinterpret_cast<const char*>(m->data), m->data_length);
    } else if (m->marker == JPEG_APP0 + 1 && header.orientation == 1) {
      header.orientation = exifOrientation(m->data, m->data_length);
    }
  }
  header.read = true;
  header.width = static_cast<int>(cinfo.image_width);
  header.height = static_cast<int>(cinfo.image_height);
  header.components = cinfo.num_components;
  header.colourSpace = nameOf(cinfo.jpeg_color_space);
  jpeg_destroy_decompress(&cinfo);
  return header;
}

}  // namespace media
