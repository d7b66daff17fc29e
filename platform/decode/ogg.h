// Ogg Vorbis tunes decoded with the integer decoder: bytes in, PCM out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace decode {

struct DecodedTune {
  int channels = 0;               // of the first link
  int32_t rate = 0;               // of the first link, samples per second
  int32_t samplesPerChannel = 0;  // over all links, as the stream states it
  // 16-bit little-endian samples, interleaved, from the first sample on: what
  // decoded, up to the length asked for. A stream whose stated length is
  // untrue holds what really decodes, never more.
  std::vector<uint8_t> pcm;
};

// How many bytes of interleaved PCM to decode, given the total samples per
// channel that the stream states (at least 1, possibly untrue) and the first
// link's channel count.
using PcmLength = int64_t (*)(int64_t statedSamplesPerChannel, int channels);

// Every sample: the stated total times the channels times 2 bytes.
int64_t wholeStream(int64_t statedSamplesPerChannel, int channels);

// No decode keeps more than this many bytes of PCM (the largest multiple of 4
// a 32-bit signed count holds).
constexpr int64_t kMaxPcmBytes = 0x7ffffffc;

// True when the data parses as an Ogg Vorbis stream.
bool looksLikeOggVorbis(const uint8_t* data, size_t size);

// Decodes from the first sample of the first link, link after link, until
// `length` bytes (at most kMaxPcmBytes) are decoded or the stream ends.
// Memory grows with the audio that decodes: it is reserved from what the
// stream's packets can decode to, never from the stated length alone.
// Returns false when the data is not Ogg Vorbis, states no samples, decodes
// to none, or memory can't be had.
bool decodeOggVorbis(const uint8_t* data, size_t size, DecodedTune& tune,
                     PcmLength length = wholeStream);

}  // namespace decode
