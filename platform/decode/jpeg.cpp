#include "platform/decode/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <new>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace decode {
namespace {

// Pictures above this many RGB bytes are refused before anything is
// allocated; the sizes come from the file and could be anything.
constexpr uint64_t kMaxImageBytes = uint64_t{1} << 28;

// Fatal library errors jump back to the phase of the load that was running.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void jumpBack(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void printNothing(j_common_ptr) {}
void emitNothing(j_common_ptr, int) {}

// The whole file is one buffer handed over at the start. Past its end the
// decoder is fed an end-of-image marker, so it never reads beyond the data.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
  WARNMS(cinfo, JWRN_JPEG_EOF);
  cinfo->src->next_input_byte = kEndOfImage;
  cinfo->src->bytes_in_buffer = sizeof kEndOfImage;
  return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  if (static_cast<unsigned long>(count) >= src->bytes_in_buffer) {
    fillInputBuffer(cinfo);
    return;
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}

struct Decoder {
  jpeg_decompress_struct cinfo{};
  ErrorManager errors{};
  jpeg_source_mgr source{};

  Decoder(const uint8_t* data, size_t size) {
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jumpBack;
    errors.pub.output_message = printNothing;
    errors.pub.emit_message = emitNothing;
    source.next_input_byte = data;
    source.bytes_in_buffer = size;
    source.init_source = initSource;
    source.fill_input_buffer = fillInputBuffer;
    source.skip_input_data = skipInputData;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = termSource;
  }
  // Safe on a struct that was never created: it is zeroed and has no memory
  // manager then.
  ~Decoder() { jpeg_destroy_decompress(&cinfo); }

  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
};

// Creates the decoder and reads the header; asks for full-size RGB with the
// accurate integer DCT.
bool readHeader(Decoder& d) {
  if (setjmp(d.errors.jump) != 0) return false;
  jpeg_create_decompress(&d.cinfo);
  d.cinfo.src = &d.source;
  if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) return false;
  // The library converts neither CMYK nor YCCK to RGB.
  if (d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK) return false;
  d.cinfo.dct_method = JDCT_ISLOW;
  d.cinfo.out_color_space = JCS_RGB;
  jpeg_calc_output_dimensions(&d.cinfo);
  return true;
}

bool startDecoding(Decoder& d) {
  if (setjmp(d.errors.jump) != 0) return false;
  return jpeg_start_decompress(&d.cinfo) && d.cinfo.output_components == 3;
}

// Decodes the rows top first into `rgb`. A fatal error stops it, leaving the
// remaining rows as they are.
void readRows(Decoder& d, std::vector<uint8_t>& rgb) {
  if (setjmp(d.errors.jump) != 0) return;
  const size_t stride = size_t{d.cinfo.output_width} * 3;
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    JSAMPROW row = rgb.data() + d.cinfo.output_scanline * stride;
    if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) return;
  }
  jpeg_finish_decompress(&d.cinfo);
}

}  // namespace

bool looksLikeJpeg(const uint8_t* data, size_t size) {
  return size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

bool decodeJpeg(const uint8_t* data, size_t size, RgbImage& image) {
  image = RgbImage{};
  Decoder d(data, size);
  if (!readHeader(d)) return false;
  const uint64_t bytes = uint64_t{d.cinfo.output_width} * d.cinfo.output_height * 3;
  if (bytes == 0 || bytes > kMaxImageBytes || !startDecoding(d)) return false;
  try {
    image.rgb.assign(bytes, 0);  // rows left undecoded stay black
  } catch (const std::bad_alloc&) {
    return false;
  }
  image.width = static_cast<int>(d.cinfo.output_width);
  image.height = static_cast<int>(d.cinfo.output_height);
  readRows(d, image.rgb);
  return true;
}

}  // namespace decode
