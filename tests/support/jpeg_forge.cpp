#include "tests/support/jpeg_forge.h"

#include <cstdint>
#include <stdexcept>

#include "tools/media/jpeg_encode.h"

namespace support {

std::vector<uint8_t> progressiveJpegOf(const decode::RgbImage& image, int quality) {
  return media::encodeProgressiveJpeg(image, quality);
}

size_t findJpegMarker(const std::vector<uint8_t>& jpeg, uint8_t code) {
  size_t pos = 2;
  while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
    if (jpeg[pos + 1] == code) return pos;
    if (jpeg[pos + 1] == 0xDA) break;  // entropy-coded data follows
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
