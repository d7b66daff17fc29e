// Ogg Vorbis encoding of 16-bit PCM, for sample tunes and test fixtures.
//
// The encoder lives in a shared module of its own that keeps its copy of
// libvorbis hidden: libvorbis and the integer decoder define functions of the
// same names, and a process linking both would bind one library's calls to
// the other's. Only what is marked MEDIA_VORBIS_API leaves the module.
#pragma once

#include <cstdint>
#include <vector>

#define MEDIA_VORBIS_API __attribute__((visibility("default")))

namespace media {

// Encodes `interleaved` (frames * channels samples) as one complete Ogg Vorbis
// stream in VBR mode at `quality` (-0.1 .. 1.0). `serial` names the logical
// stream; links chained one after another need different serials. Throws
// std::invalid_argument when the encoder refuses the channel count or rate.
MEDIA_VORBIS_API std::vector<uint8_t> encodeVorbis(const std::vector<int16_t>& interleaved,
                                                   int channels, int rate, float quality,
                                                   uint32_t serial = 0x64726e78);

}  // namespace media
