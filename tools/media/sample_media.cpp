/*
 * Makes two pictures and a tune in memory, then hands them over to be written as one set. Both
 * pictures are drawn to fill the seen area, so their notes record that nothing was cut. The tune
 * is composed as samples and then encoded as Vorbis.
 */
#include "tools/media/sample_media.h"

#include "tools/media/jpeg_encode.h"
#include "tools/media/media_write.h"
#include "tools/media/picture_fit.h"
#include "tools/media/pictures.h"
#include "tools/media/tune.h"
#include "tools/media/vorbis_encode.h"

namespace media {

namespace {

// A sample picture is drawn at the size of the part the show sees and
// written as drifnox-media writes a user's.
std::vector<uint8_t> samplePicture(const decode::RgbImage& seen) {
  // `seen` must be kSeenColumns by kShowPictureHeight, because showPictureOf reads that whole area
  // from it.
  const SeenPart whole = wholeSeenPart();
  return encodeShowJpeg(showPictureOf(seen, whole), kSamplePictureQuality, seenPartNote(whole));
}

}  // namespace

std::vector<uint8_t> sampleKa() {
  return samplePicture(drawHorizon(kSeenColumns, kShowPictureHeight));
}

std::vector<uint8_t> sampleLo() {
  return samplePicture(drawRings(kSeenColumns, kShowPictureHeight));
}

std::vector<uint8_t> sampleMusic() {
  // Both calls take the same rate; a different one in the encoder would change the tune's speed
  // and pitch.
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
