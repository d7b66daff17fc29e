// Ogg Vorbis encoding of 16-bit PCM, for sample tunes, converted tunes and
// test fixtures.
//
// The encoder is linked as one object that keeps its copy of libvorbis
// hidden: libvorbis and the integer decoder define functions of the same
// names, and a program linking both would bind one library's calls to the
// other's. Only these names leave the object (samples/CMakeLists.txt).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace media {

// Encodes `interleaved` (frames * channels samples) as one complete Ogg Vorbis
// stream in VBR mode at `quality` (-0.1 .. 1.0). `serial` names the logical
// stream; links chained one after another need different serials. Throws
// std::invalid_argument when the encoder refuses the channel count or rate.
std::vector<uint8_t> encodeVorbis(const std::vector<int16_t>& interleaved, int channels, int rate,
                                  float quality, uint32_t serial = 0x64726e78);

// The same encoding fed piece by piece, for sound that arrives over time.
// The stream's last page records exactly the number of frames written, so a
// decoder gives back that many: the encoder's padding is trimmed.
class VorbisWriter {
 public:
  // Throws std::invalid_argument when the encoder refuses these settings.
  VorbisWriter(int channels, int rate, float quality, uint32_t serial = 0x64726e78);
  ~VorbisWriter();
  VorbisWriter(const VorbisWriter&) = delete;
  VorbisWriter& operator=(const VorbisWriter&) = delete;

  // `frames` frames of interleaved samples.
  void write(const int16_t* interleaved, long frames);
  // Ends the stream and hands over the whole file; the writer is then done.
  std::vector<uint8_t> finish();

 private:
  class Session;
  std::unique_ptr<Session> session_;
  std::vector<uint8_t> out_;
  int channels_;
};

}  // namespace media
