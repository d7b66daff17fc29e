// JPEG pictures decoded with libjpeg: bytes in, 8-bit RGB rows out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace decode {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, top row first
};

// A file with more scans than this is refused. Real encoders write about ten;
// each scan costs a pass over the whole picture, so thousands of empty scans
// in a small file would stall the load for minutes.
constexpr int kMaxJpegScans = 100;

// A file whose scans together cover more 8 x 8 blocks than this is refused
// too: a scan costs its blocks, 5 to 20 ns each, so a large picture can't
// have as many as a small one. The largest progressive pictures the memory
// budget takes (about 35 megapixels in 4:2:0 colour, 40 in grey) need about
// 5 million in the standard ten scans; 24 million keep such a file's scans
// within half a second.
constexpr uint64_t kMaxJpegScanBlocks = 24'000'000;

// Where decodeJpegRows puts a picture, row by row.
class PictureSink {
 public:
  // The picture is width x height. Returns the bytes the decoder's own
  // working memory may take, out of the one budget that also pays for all
  // the sink will make of the picture; 0 refuses the picture.
  virtual uint64_t libraryBudget(int width, int height) = 0;
  // Decoding has started: make room for the picture. False stops it.
  virtual bool begin() = 0;
  // Row y (from 0, top first) as width * 3 bytes of red, green and blue.
  virtual void putRow(int y, const uint8_t* rgb) = 0;

 protected:
  ~PictureSink() = default;
};

// True when the data starts with the JPEG start-of-image marker FF D8.
bool looksLikeJpeg(const uint8_t* data, size_t size);

// Decodes the picture at full size with the accurate integer DCT into RGB
// (greyscale expanded), handing each row to the sink. Returns false when the
// header can't be read, the picture can't be delivered as RGB (CMYK, YCCK),
// the sink refuses it, the decoder's memory would pass its budget, the file
// has more than kMaxJpegScans scans or its scans more than kMaxJpegScanBlocks
// blocks, or decoding can't start. A fatal error
// part-way through the rows (or in the end-of-image checks after them) stops
// the rows there and still returns true. Data cut short reads as if an
// end-of-image marker followed. The library's warnings and messages are
// never printed.
bool decodeJpegRows(const uint8_t* data, size_t size, PictureSink& sink);

// The same into one RGB block: refused when that would take more than
// 256 MiB; rows not decoded stay black. `image` is left empty on failure.
bool decodeJpeg(const uint8_t* data, size_t size, RgbImage& image);

}  // namespace decode
