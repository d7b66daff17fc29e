/*
 * Builds JPEG bytes in memory, either by encoding a picture or by editing a finished file. The
 * editors take the file by value and return the changed copy, so the caller's bytes stay as they
 * were. Both find their place with findJpegMarker, which walks the header segments by their stated
 * lengths.
 */
#include "tests/support/jpeg_forge.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "samples/jpeg_encode.h"

namespace support {

std::vector<uint8_t> progressiveJpegOf(const decode::RgbImage& image, int quality) {
  return media::encodeProgressiveJpeg(image, quality);
}

std::vector<uint8_t> subsampledJpegOf(const decode::RgbImage& image, int lumaH, int lumaV,
                                      int quality) {
  jpeg_compress_struct out{};
  jpeg_error_mgr errors{};
  out.err = jpeg_std_error(&errors);  // our own inputs: an error is a bug and exits
  jpeg_create_compress(&out);
  unsigned char* bytes = nullptr;
  unsigned long length = 0;
  // With a null buffer the library allocates one and grows it as needed. The pointer and length
  // are final only after jpeg_finish_compress, and destroying the compressor does not release the
  // buffer, hence the free below once the bytes are copied.
  jpeg_mem_dest(&out, &bytes, &length);
  out.image_width = static_cast<JDIMENSION>(image.width);
  out.image_height = static_cast<JDIMENSION>(image.height);
  out.input_components = 3;
  out.in_color_space = JCS_RGB;
  jpeg_set_defaults(&out);
  jpeg_set_quality(&out, quality, TRUE);
  // The sampling factors come after jpeg_set_defaults, which fills in comp_info and would
  // overwrite them.
  out.comp_info[0].h_samp_factor = lumaH;
  out.comp_info[0].v_samp_factor = lumaV;
  for (int c = 1; c < 3; ++c) out.comp_info[c].h_samp_factor = out.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&out, TRUE);
  for (int y = 0; y < image.height; ++y) {
    auto row = const_cast<JSAMPROW>(&image.rgb[size_t(y) * image.width * 3]);
    jpeg_write_scanlines(&out, &row, 1);
  }
  jpeg_finish_compress(&out);
  jpeg_destroy_compress(&out);
  std::vector<uint8_t> file(bytes, bytes + length);
  std::free(bytes);
  return file;
}

size_t findJpegMarker(const std::vector<uint8_t>& jpeg, uint8_t code) {
  size_t pos = 2;
  while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
    if (jpeg[pos + 1] == code) return pos;
    if (jpeg[pos + 1] == 0xDA) break;  // entropy-coded data follows
    // The big-endian length counts its own two bytes but not the marker: 00 10 means 16, so the
    // next marker is 18 bytes on.
    pos += 2 + (size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3]);
  }
  return SIZE_MAX;
}

std::vector<uint8_t> withJpegSize(std::vector<uint8_t> jpeg, int width, int height) {
  size_t frame = findJpegMarker(jpeg, 0xC0);
  for (const uint8_t progressive : {0xC2, 0xCA}) {  // Huffman, arithmetic
    if (frame == SIZE_MAX) frame = findJpegMarker(jpeg, progressive);
  }
  if (frame == SIZE_MAX) throw std::invalid_argument("no frame header");
  // Past the marker, the length and one precision byte, height comes before width, each high byte
  // first: 600 is stored as 02 58. The at() calls throw if the file ends inside these fields.
  jpeg.at(frame + 5) = static_cast<uint8_t>(height >> 8);
  jpeg.at(frame + 6) = static_cast<uint8_t>(height);
  jpeg.at(frame + 7) = static_cast<uint8_t>(width >> 8);
  jpeg.at(frame + 8) = static_cast<uint8_t>(width);
  return jpeg;
}

std::vector<uint8_t> withEmptyScans(std::vector<uint8_t> jpeg, int count, bool copyLast) {
  size_t scan = findJpegMarker(jpeg, 0xDA);
  // Coded data never holds FF DA (an FF there is followed by 00 or a
  // restart marker), so the last such pair starts the last scan.
  for (size_t i = scan; copyLast && i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) scan = i;
  }
  if (scan == SIZE_MAX || jpeg.size() < 2) throw std::invalid_argument("no scan");
  const size_t length = 2 + (size_t(jpeg[scan + 2]) << 8 | jpeg[scan + 3]);
  const std::vector<uint8_t> header(jpeg.begin() + long(scan), jpeg.begin() + long(scan + length));
  std::vector<uint8_t> scans;
  for (int i = 0; i < count; ++i) scans.insert(scans.end(), header.begin(), header.end());
  jpeg.insert(jpeg.end() - 2, scans.begin(), scans.end());  // before the end-of-image marker
  return jpeg;
}

}  // namespace support
