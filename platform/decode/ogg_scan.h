// The pages of an Ogg Vorbis stream read before the decoder sees them: every
// link's headers checked against what real encoders write, and what the
// audio packets can decode to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace decode {

struct OggScan {
  // False when the decoder must not be given the stream: a link's codebooks
  // ask for far more than real encoders write, or the file's pages failing
  // their checksums would cost the decoder too much work.
  bool usable = false;
  // What the stream's audio packets decode to, in bytes of interleaved
  // 16-bit PCM: each packet completes (previous block + its block) / 4
  // samples per channel, the count the decoder itself uses. The packets have
  // to be there, so unlike a stated length this can't claim more than the
  // data holds.
  int64_t decodableBytes = 0;
  // Bytes that are in no valid page: damage, or anything else.
  int64_t lostBytes = 0;
};

OggScan scanOgg(const uint8_t* data, size_t size);

}  // namespace decode
