#include "samples/jpeg_encode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace media {
namespace {

// Compresses `rows` (height rows of width * components samples) with the
// given colour spaces; libjpeg writes into a growing buffer of its own.
// With FullChroma every component keeps every pixel (4:4:4), and the
// Huffman tables are fitted to the picture; Progressive writes the
// library's standard series of scans. A `script` replaces the scans and
// turns on arithmetic coding. A `comment` goes into the file's comment
// marker.
enum class Coding { Plain, FullChroma, Progressive };

std::vector<uint8_t> compress(const uint8_t* rows, int width, int height, int components,
                              J_COLOR_SPACE input, J_COLOR_SPACE stored, int quality,
                              Coding coding = Coding::Plain,
                              const std::vector<jpeg_scan_info>* script = nullptr,
                              const std::string& comment = {}) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);  // the inputs are ours: errors are bugs and exit
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = input;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, stored);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (coding == Coding::Progressive) jpeg_simple_progression(&cinfo);
  if (coding == Coding::FullChroma) {
    for (int c = 0; c < cinfo.num_components; ++c) {
      cinfo.comp_info[c].h_samp_factor = 1;
      cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.optimize_coding = TRUE;
  }
  if (script) {
    cinfo.scan_info = script->data();
    cinfo.num_scans = static_cast<int>(script->size());
    cinfo.arith_code = TRUE;
  }
  jpeg_start_compress(&cinfo, TRUE);
  if (!comment.empty()) {
    jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.data()),
                      static_cast<unsigned>(comment.size()));
  }
  const size_t stride = static_cast<size_t>(width) * components;
  while (cinfo.next_scanline < cinfo.image_height) {
    auto row = const_cast<JSAMPROW>(rows + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace

std::vector<uint8_t> encodeJpeg(const decode::RgbImage& image, int quality, bool grey) {
  return compress(image.rgb.data(), image.width, image.height, 3, JCS_RGB,
                  grey ? JCS_GRAYSCALE : JCS_YCbCr, quality);
}

std::vector<uint8_t> encodeShowJpeg(const decode::RgbImage& image, int quality,
                                    const std::string& comment) {
  return compress(image.rgb.data(), image.width, image.height, 3, JCS_RGB, JCS_YCbCr, quality,
                  Coding::FullChroma, nullptr, comment);
}

std::vector<uint8_t> encodeProgressiveJpeg(const decode::RgbImage& image, int quality) {
  return compress(image.rgb.data(), image.width, image.height, 3, JCS_RGB, JCS_YCbCr, quality,
                  Coding::Progressive);
}

std::vector<uint8_t> encodeArithmeticScansJpeg(const decode::RgbImage& image, int quality,
                                               int scans) {
  // The DC scan, then each AC coefficient in turn sent in 11 scans: its
  // top bits first (point transform 10), then one bit more per scan.
  constexpr int kLowestBit = 10;
  if (scans < 1 || scans > 1 + 63 * (kLowestBit + 1)) throw std::invalid_argument("scans");
  std::vector<jpeg_scan_info> script{{1, {0}, 0, 0, 0, 0}};
  for (int coefficient = 1; int(script.size()) < scans; ++coefficient) {
    for (int bit = kLowestBit; bit >= 0 && int(script.size()) < scans; --bit) {
      const int previous = bit == kLowestBit ? 0 : bit + 1;
      script.push_back({1, {0}, coefficient, coefficient, previous, bit});
    }
  }
  return compress(image.rgb.data(), image.width, image.height, 3, JCS_RGB, JCS_GRAYSCALE, quality,
                  Coding::Progressive, &script);
}

std::vector<uint8_t> encodeCmykJpeg(const decode::RgbImage& image, int quality) {
  const size_t pixels = static_cast<size_t>(image.width) * image.height;
  std::vector<uint8_t> cmyk(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    // Stored inverted (255 - ink): cyan ink 255 - R is stored as R, and no
    // black ink as 255.
    for (int c = 0; c < 3; ++c) cmyk[i * 4 + c] = image.rgb[i * 3 + c];
    cmyk[i * 4 + 3] = 255;
  }
  return compress(cmyk.data(), image.width, image.height, 4, JCS_CMYK, JCS_CMYK, quality);
}

}  // namespace media
