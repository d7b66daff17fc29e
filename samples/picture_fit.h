// Where a scaled picture goes in the part of the 800 x 600 file the show
// shows (columns 0-499, rows 0-599), and the note in the file that says so,
// so that drifnox-media --check can tell what part of the picture is seen.
#pragma once

#include <optional>
#include <string>

#include "platform/decode/jpeg.h"

namespace media {

// Of a picture scaled to scaledWidth x scaledHeight, the part the show sees:
// `width` x `height` pixels from (left, top). A part smaller than the seen
// area sits centred in it, on black.
struct SeenPart {
  int scaledWidth = 0;
  int scaledHeight = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool whole() const { return width == scaledWidth && height == scaledHeight; }
  double share() const;  // of the picture's area
  bool operator==(const SeenPart&) const = default;
};

// The part of a scaled picture that fits the seen area; along an axis where
// the picture is larger, `focus` (0 = left or top edge, 1 = right or bottom)
// says where the kept part lies.
SeenPart seenPartOf(int scaledWidth, int scaledHeight, double focus);

// The whole picture, drawn at the seen area's size.
SeenPart wholeSeenPart();

// The 800 x 600 picture holding `part` of `scaled` in its seen area; the
// columns the show never shows continue the seen area's last column, which
// keeps the JPEG blocks across that edge plain.
decode::RgbImage showPictureOf(const decode::RgbImage& scaled, const SeenPart& part);

// The picture size that covers (or fits inside) the seen 500 x 600, as
// ffmpeg's scale filter computes it when it keeps the aspect.
void fittedSize(int width, int height, bool contain, int& scaledWidth, int& scaledHeight);

// Whether a JPEG the intro shows is used as meant: the right way up, and
// either fitted by drifnox-media (its note read back) or exactly the seen
// 500 x 600.
bool fitsTheShow(int width, int height, int orientation, bool fitted);

// "the whole picture", "its centre 52 %", "its left 62 %", "its top-left 14 %"...
std::string describeSeenPart(const SeenPart& part);

// "52 %", "7.3 %", "less than 1 %" of a share 0..1.
std::string percentText(double share);

// The note written into the JPEG's comment, and read back.
std::string seenPartNote(const SeenPart& part);
std::optional<SeenPart> parseSeenPartNote(const std::string& note);

}  // namespace media
