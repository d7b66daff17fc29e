#include "tools/media/sample_media.h"

#include "tools/media/jpeg_encode.h"
#include "tools/media/media_write.h"
#include "tools/media/pictures.h"
#include "tools/media/tune.h"
#include "tools/media/vorbis_encode.h"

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
