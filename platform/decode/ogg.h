// Ogg Vorbis tunes decoded with the integer decoder: bytes in, PCM out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// The same decode taken in steps, for a sound that plays before all of it is
// decoded. start() makes every check decodeOggVorbis makes and decodes the
// first `firstBytes`. Where the length the stream states is kept
// (lengthKnown), the rest can decode into the final block a piece at a time
// (takeBlock, then decodeUpTo); finish() decodes the rest at once instead.
// Either way the samples are decodeOggVorbis's, request for request. The
// data must outlive the decode.
class OggDecode {
 public:
  OggDecode();
  ~OggDecode();
  OggDecode(const OggDecode&) = delete;
  OggDecode& operator=(const OggDecode&) = delete;

  // False where decodeOggVorbis returns false: by then nothing refused
  // later. The first link's channels and rate go into `tune`.
  bool start(const uint8_t* data, size_t size, PcmLength length, size_t firstBytes,
             DecodedTune& tune);
  // Whether the block's final length is known: the stated length is kept.
  bool lengthKnown() const;
  // Decodes the rest and hands the PCM over, as decodeOggVorbis does.
  // False when memory can't be had.
  bool finish(DecodedTune& tune);

  // Once lengthKnown: the block at its final length, what has decoded so far
  // followed by zeros (a decode that ends early leaves the zeros: silence).
  std::vector<uint8_t> takeBlock();
  // Decodes on into the block taken, now at `block`, until its first
  // `bytes` hold their final samples; true once all of them do. It hands no
  // turn over: the caller bounds the work by what it asks for.
  bool decodeUpTo(uint8_t* block, size_t bytes);
  // How many bytes from the block's start hold their final samples.
  size_t ready() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace decode
