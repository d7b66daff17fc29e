// Ogg Vorbis tunes decoded whole with the integer decoder: bytes in, PCM out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace decode {

struct DecodedTune {
  int channels = 0;               // of the first link
  int32_t rate = 0;               // of the first link, samples per second
  int32_t samplesPerChannel = 0;  // over all links
  // samplesPerChannel * channels 16-bit little-endian samples, interleaved;
  // whatever damaged data leaves undecoded is silence.
  std::vector<uint8_t> pcm;
};

// True when the data parses as an Ogg Vorbis stream.
bool looksLikeOggVorbis(const uint8_t* data, size_t size);

// Decodes every link, from the first sample, into one block sized from the
// first link's channel count and the total sample count. Returns false when
// the data is not Ogg Vorbis, holds no samples, or its sizes do not fit a
// 32-bit sample count or memory.
bool decodeOggVorbis(const uint8_t* data, size_t size, DecodedTune& tune);

}  // namespace decode
