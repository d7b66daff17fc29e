#include "samples/sample_media.h"

#include "samples/jpeg_encode.h"
#include "samples/media_write.h"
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

bool writeSampleMedia(const std::filesystem::path& dir, std::string& error) {
  SampleMedia media = makeSampleMedia();
  return writeAllOrNothing(dir,
                           {{"ka.jp", std::move(media.ka)},
                            {"lo.jp", std::move(media.lo)},
                            {"music.ogg", std::move(media.music)}},
                           error);
}

}  // namespace media
