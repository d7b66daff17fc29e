/*
 * Joins the drawing, composing and encoding steps into three finished files held in memory, and
 * hands them to writeAllOrNothing as one set.
 */
#include "samples/sample_media.h"

#include "samples/jpeg_encode.h"
#include "samples/media_write.h"
#include "samples/picture_fit.h"
#include "samples/pictures.h"
#include "samples/tune.h"
#include "samples/vorbis_encode.h"

namespace media {

namespace {

// A sample picture is drawn at the size of the part the show sees and
// written as drifnox-media writes a user's.
std::vector<uint8_t> samplePicture(const decode::RgbImage& seen) {
  // The drawing already has the seen size, so nothing is cut, and the note describes the whole
  // picture.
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
  // Exactly one round of the pattern, so that the end meets the beginning. The channel count must
  // be the same in both calls.
  return encodeVorbis(composeTune(kSampleTuneRate, 1, kTuneLoopBars), 1, kSampleTuneRate,
                      kSampleTuneQuality);
}

SampleMedia makeSampleMedia() {
  return {sampleKa(), sampleLo(), sampleMusic()};
}

bool writeSampleMedia(const std::filesystem::path& dir, std::string& error) {
  // All three are made before the folder is touched.
  SampleMedia media = makeSampleMedia();
  return writeAllOrNothing(dir,
                           {{"ka.jp", std::move(media.ka)},
                            {"lo.jp", std::move(media.lo)},
                            {"music.ogg", std::move(media.music)}},
                           error);
}

}  // namespace media
