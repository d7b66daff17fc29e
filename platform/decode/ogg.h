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
  // 16-bit little-endian samples, interleaved, from the first sample on: the
  // length asked for, what fails to decode (damage) being zeros at the end.
  // A stream stating more than its packets could hold holds what really
  // decodes, never more.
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

// Nor more than 32 MiB of PCM, or 64 bytes of it per byte of the file where
// that is more: past it the tune is cut. Made with libvorbisenc at 8 to 48
// kHz and its lowest qualities, music decodes to at most 37 bytes of PCM per
// byte of file (48 kHz stereo, 23 for mono), so the ratio cuts only what is
// mostly silence, a steady tone or noise: a noise floor of one bit decodes
// to 134, a pure tone to 110 (44.1 kHz mono), digital silence, in packets of
// a byte or two, to 1,700 for a minute (mostly headers) and more the longer
// it lasts. Those rely on the fixed 32 MiB, which hold 12 min 40.9 s of
// 22050 Hz mono, or the first half of 6 minutes of 44.1 kHz stereo: the
// sound beside two pictures filling their 240 MiB budget keeps the whole
// start-up under 300 MB. Forged one-byte packets of the largest blocks
// decode to 3,900 bytes a byte: 552 KB made 2 GiB.
constexpr int64_t kMinPcmCapBytes = int64_t{32} << 20;
constexpr int64_t kPcmBytesPerFileByte = 64;
int64_t pcmCap(size_t fileBytes);

// True when the data parses as an Ogg Vorbis stream.
bool looksLikeOggVorbis(const uint8_t* data, size_t size);

// Decodes from the first sample of the first link, link after link, until
// `length` bytes (at most pcmCap of the file's size) are decoded or the
// stream ends.
// Memory grows with the audio that decodes: it is reserved from what the
// stream's packets can decode to, never from the stated length alone.
// Returns false when the data is not Ogg Vorbis, states no samples, decodes
// to none, or memory can't be had.
bool decodeOggVorbis(const uint8_t* data, size_t size, DecodedTune& tune,
                     PcmLength length = wholeStream);

}  // namespace decode
