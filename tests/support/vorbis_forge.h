// Ogg Vorbis streams written field by field, for files no encoder makes:
// setup headers declaring huge codebooks, streams of tiny silent packets,
// pages failing their checksums. Every byte is our own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace support {

struct ForgedLink {
  int channels = 1;
  int rate = 22050;
  int blockExponent = 8;  // both block sizes are 2^this samples (6 to 13)
  // Codebooks after the small one every forged header has: each declares
  // this many entries, all of one codeword length, and no lookup table.
  int hugeBooks = 0;
  int64_t hugeBookEntries = 0;
  int silentPackets = 2;  // one-byte audio packets, each a block of silence
  uint32_t serial = 1;
};

// One complete link: its three headers and its audio, with granule positions
// that count the samples the packets decode to.
std::vector<uint8_t> forgeVorbis(const ForgedLink& link);

// `links` copies of `link` one after another, serials 1, 2, ...
std::vector<uint8_t> forgeChain(ForgedLink link, int links);

// `bytes` bytes holding a capture pattern every 27 bytes, each announcing a
// page of about 50 KB that fails its checksum.
std::vector<uint8_t> checksumFlood(size_t bytes);

// The cases the tune loader must refuse before the decoder sees them: a
// setup header of one 2^20-entry book (the decoder's stack), 16 and 255
// books of 2^23 entries (its heap), and 255 chained links of 2^20 each.
struct ForgedCase {
  const char* name;
  std::vector<uint8_t> bytes;
};
std::vector<ForgedCase> hugeCodebookCases();

}  // namespace support
