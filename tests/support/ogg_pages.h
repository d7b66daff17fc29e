// Ogg pages of an encoded tune, for forging fixtures: find the pages, edit a
// field, seal the page again with a fresh checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace support {

struct OggPage {
  size_t offset, length;
  uint32_t serial;
  int64_t granule;
};

inline std::vector<OggPage> oggPages(const std::vector<uint8_t>& ogg) {
  std::vector<OggPage> out;
  for (size_t pos = 0; pos + 27 <= ogg.size();) {
    size_t length = 27 + ogg[pos + 26];
    for (int i = 0; i < ogg[pos + 26]; ++i) length += ogg[pos + 27 + i];
    int64_t granule;
    uint32_t serial;
    std::memcpy(&granule, &ogg[pos + 6], 8);
    std::memcpy(&serial, &ogg[pos + 14], 4);
    out.push_back({pos, length, serial, granule});
    pos += length;
  }
  return out;
}

// Recomputes a page's checksum after it was edited.
inline void sealOggPage(std::vector<uint8_t>& ogg, const OggPage& page) {
  std::memset(&ogg[page.offset + 22], 0, 4);
  uint32_t crc = 0;
  for (size_t i = page.offset; i < page.offset + page.length; ++i) {
    crc ^= uint32_t{ogg[i]} << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
  }
  std::memcpy(&ogg[page.offset + 22], &crc, 4);
}

// The stream with its last page stating `granule` samples: the total the
// decoder reports.
inline std::vector<uint8_t> withLastGranule(std::vector<uint8_t> ogg, int64_t granule) {
  const OggPage last = oggPages(ogg).back();
  std::memcpy(&ogg[last.offset + 6], &granule, 8);
  sealOggPage(ogg, last);
  return ogg;
}

}  // namespace support
