/*
 * Cuts from a scaled picture the part the show displays, places it in a picture of the show's size
 * and describes the cut as text. seenPartOf chooses the rectangle, in the scaled picture's pixels,
 * and showPictureOf copies it. seenPartNote and parseSeenPartNote turn the same rectangle into a
 * note and back, so the two must keep one format.
 */
#include "tools/media/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/media/show_format.h"

namespace media {
namespace {

constexpr const char* kNotePrefix = "drifnox-media: seen ";

// The kept stretch of `size` pixels along one axis of `room` seen ones.
void placeAlong(int size, int room, double focus, int& start, int& kept) {
  kept = std::min(size, room);
  // Focus 0 keeps the start and 1 the end: 1000 pixels in a room of 600 at 0.5 start at 200. When
  // everything fits, the start is 0 whatever the focus.
  start = static_cast<int>(std::nearbyint((size - kept) * std::clamp(focus, 0.0, 1.0)));
}

}  // namespace

double SeenPart::share() const {
  if (scaledWidth <= 0 || scaledHeight <= 0) return 0;
  return double(width) * height / (double(scaledWidth) * scaledHeight);
}

SeenPart seenPartOf(int scaledWidth, int scaledHeight, double focus) {
  SeenPart part{scaledWidth, scaledHeight, 0, 0, 0, 0};
  placeAlong(scaledWidth, kSeenColumns, focus, part.left, part.width);
  placeAlong(scaledHeight, kShowPictureHeight, focus, part.top, part.height);
  return part;
}

SeenPart wholeSeenPart() {
  return seenPartOf(kSeenColumns, kShowPictureHeight, 0.5);
}

decode::RgbImage showPictureOf(const decode::RgbImage& scaled, const SeenPart& part) {
  decode::RgbImage picture{
      kShowPictureWidth, kShowPictureHeight,
      std::vector<uint8_t>(size_t{kShowPictureWidth} * kShowPictureHeight * 3)};
  // A part smaller than the seen area is centred, an odd spare pixel going right or below; the
  // uncovered pixels stay zero, which is black.
  const int x0 = (kSeenColumns - part.width) / 2, y0 = (kShowPictureHeight - part.height) / 2;
  for (int y = 0; y < part.height; ++y) {
    const uint8_t* from = &scaled.rgb[(size_t(part.top + y) * scaled.width + part.left) * 3];
    std::copy_n(from, size_t(part.width) * 3,
                &picture.rgb[(size_t(y0 + y) * kShowPictureWidth + x0) * 3]);
  }
  // Repeats the last seen column to the right, so that no colour step lies at the border for JPEG
  // compression to smear into the seen area.
  for (int y = 0; y < kShowPictureHeight; ++y) {
    uint8_t* row = &picture.rgb[size_t(y) * kShowPictureWidth * 3];
    for (int x = kSeenColumns; x < kShowPictureWidth; ++x) {
      std::copy_n(row + (kSeenColumns - 1) * 3, 3, row + size_t(x) * 3);
    }
  }
  return picture;
}

std::string seenPartNote(const SeenPart& p) {
  char text[128];
  std::snprintf(text, sizeof text, "%s%dx%d of %dx%d from %d,%d", kNotePrefix, p.width, p.height,
                p.scaledWidth, p.scaledHeight, p.left, p.top);
  return text;
}

std::optional<SeenPart> parseSeenPartNote(const std::string& note) {
  const std::string prefix = kNotePrefix;
  if (note.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  SeenPart p;
  int used = 0;
  // %n stores the number of characters read and isn't counted among the six; comparing it with the
  // note's length refuses trailing text.
  if (std::sscanf(note.c_str() + prefix.size(), "%dx%d of %dx%d from %d,%d%n", &p.width, &p.height,
                  &p.scaledWidth, &p.scaledHeight, &p.left, &p.top, &used) != 6 ||
      note.size() != prefix.size() + size_t(used)) {
    return std::nullopt;
  }
  // This also rules out an empty scaled picture, since its width and height must be at least the
  // part's.
  const bool fits = p.width > 0 && p.height > 0 && p.width <= kSeenColumns &&
                    p.height <= kShowPictureHeight && p.left >= 0 && p.top >= 0 &&
                    p.left <= p.scaledWidth - p.width && p.top <= p.scaledHeight - p.height;
  if (!fits) return std::nullopt;
  return p;
}

}  // namespace media
