// What the intro makes of a file, found by handing it to the runtime's own
// loaders on a headless device: the picture loader for ka.jp and lo.jp, the
// tune loader and the intro's own start of the tune for music.ogg. What the
// runtime made (the picture's size, the sound's format, length and playback
// rate) is read back from the device, so these rules are never restated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "samples/picture_fit.h"

namespace media {

struct PictureFacts {
  bool shown = false;
  int width = 0;  // of the picture as loaded, when shown
  int height = 0;
  std::string notShownBecause;  // e.g. "there is no such file", "a PNG picture, not JPEG data"
  bool convertible = false;     // worth handing to drifnox-media: a picture of a known kind
  bool inTheWay = false;        // a folder or other non-file stands at its name
  // drifnox-media's note of the part of the picture it put in the seen area,
  // when the file carries one and is the 800 x 600 it wrote.
  std::optional<SeenPart> fitted;
  int orientation = 1;  // the Exif orientation, which the intro ignores (1: upright)

  int seenColumns() const;  // 0 .. seenColumns()-1 of the picture are on screen
  int seenRows() const;
  // The part of the picture the show sees: the fitted part, or the file's
  // own top-left 500 x 600.
  SeenPart seenPart() const;
  bool sideways() const;  // its camera wants it turned a quarter
  // The show sees the whole picture or the part drifnox-media chose, filling
  // the seen area, the right way up.
  bool asMeant() const;
};

struct TuneFacts {
  bool heard = false;
  std::string silentBecause;
  bool convertible = false;  // a sound format of a known kind
  bool inTheWay = false;     // a folder or other non-file stands at its name

  // The file, as the decoder reads it (its first link's channels and rate).
  int channels = 0;
  int rate = 0;
  int64_t samplesPerChannel = 0;
  // The sound the runtime made of it and the rate the intro plays it at.
  int soundChannels = 0;
  uint32_t soundBytes = 0;
  int bytesPerFrame = 0;
  int bytesPerSample = 0;
  int playbackRate = 0;

  double fileSeconds() const;
  double passSeconds() const;  // one pass of the loop, as heard
  double heardShare() const;   // of the file's length that a pass plays
  double speed() const;        // speed and pitch relative to the file, 1 = its own
  // Heard whole, at its own speed and pitch.
  bool asMeant() const;
};

// `role` is the name the intro opens the file by ("ka.jp", "lo.jp"); `file`
// is where it is.
PictureFacts inspectPicture(const std::string& role, const std::filesystem::path& file);
TuneFacts inspectTune(const std::filesystem::path& file);

}  // namespace media
