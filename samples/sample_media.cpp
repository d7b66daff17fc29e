#include "samples/sample_media.h"

#include "samples/jpeg_encode.h"
#include "samples/pictures.h"
#include "samples/tune.h"
#include "samples/vorbis_encode.h"

namespace media {

std::vector<uint8_t> sampleKa() {
  return encodeShowJpeg(drawHorizon(kSamplePictureWidth, kSamplePictureHeight),
                        kSamplePictureQuality);
}

std::vector<uint8_t> sampleLo() {
  return encodeShowJpeg(drawRings(kSamplePictureWidth, kSamplePictureHeight),
                        kSamplePictureQuality);
}

std::vector<uint8_t> sampleMusic() {
  return encodeVorbis(composeTune(kSampleTuneRate, 1, kTuneLoopBars), 1, kSampleTuneRate,
                      kSampleTuneQuality);
}

SampleMedia makeSampleMedia() {
  return {sampleKa(), sampleLo(), sampleMusic()};
}

}  // namespace media
