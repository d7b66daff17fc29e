/*
 * Works out which part of a scaled picture lands in the seen area, copies that part into a picture
 * of the show's size, and puts the part into words. A SeenPart carries the result between the
 * steps: seenPartOf makes it, showPictureOf copies by it, and seenPartNote and parseSeenPartNote
 * turn it into text and back. The sizes from fittedSize are of the kind seenPartOf takes.
 */
#include "samples/picture_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "samples/show_format.h"

namespace media {
namespace {

// Both the writer and the reader of the note use this text; changing it makes notes already in
// files unreadable.
constexpr const char* kNotePrefix = "drifnox-media: seen ";

// The kept stretch of `size` pixels along one axis of `room` seen ones.
void placeAlong(int size, int room, double focus, int& start, int& kept) {
  // An axis that fits is kept whole and starts at 0 whatever the focus. Otherwise the focus shares
  // out the surplus: 625 pixels in a room of 500 at focus 0.5 give 62.5, which rounds to the even
  // 62.
  kept = std::min(size, room);
  start = static_cast<int>(std::nearbyint((size - kept) * std::clamp(focus, 0.0, 1.0)));
}

std::string formatted(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Where a part lies along one axis: "" when the axis is seen whole, the
// edge it keeps, "centre", or "?" for anywhere else.
std::string whereAlong(int start, int kept, int size, const char* first, const char* last) {
  if (kept >= size) return "";
  if (start == 0) return first;
  if (start + kept == size) return last;
  // The tolerance of 1 covers an odd surplus: 2 * 62 + 500 - 625 is -1, still the centre.
  if (std::abs(2 * start + kept - size) <= 1) return "centre";
  return "?";
}

}  // namespace

std::string percentText(double share) {
  const double value = share * 100;
  if (value > 0 && value < 1) return "less than 1 %";
  // The switch at 9.95 keeps "10.0 %" from appearing: below it one decimal gives at most 9.9, from
  // it on the text is "10 %".
  return formatted(value < 9.95 ? "%.1f %%" : "%.0f %%", value);
}

double SeenPart::share() const {
  // An empty picture has a share of 0 instead of a division by zero.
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

// `part` must lie inside `scaled`, since the copy does no bounds check of its own. The new picture
// starts as zeros, which gives the black around a smaller part.
decode::RgbImage showPictureOf(const decode::RgbImage& scaled, const SeenPart& part) {
  decode::RgbImage picture{
      kShowPictureWidth, kShowPictureHeight,
      std::vector<uint8_t>(size_t{kShowPictureWidth} * kShowPictureHeight * 3)};
  // A part 300 wide starts at column 100, leaving 100 black columns on either side within the seen
  // area.
  const int x0 = (kSeenColumns - part.width) / 2, y0 = (kShowPictureHeight - part.height) / 2;
  for (int y = 0; y < part.height; ++y) {
    const uint8_t* from = &scaled.rgb[(size_t(part.top + y) * scaled.width + part.left) * 3];
    std::copy_n(from, size_t(part.width) * 3,
                &picture.rgb[(size_t(y0 + y) * kShowPictureWidth + x0) * 3]);
  }
  // This runs after the copy because it repeats finished pixels; beside a narrower part the
  // repeated column is black.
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
  // %n stores how many characters were read and does not count towards the 6, so the length test
  // refuses a note with anything after its last number.
  if (std::sscanf(note.c_str() + prefix.size(), "%dx%d of %dx%d from %d,%d%n", &p.width, &p.height,
                  &p.scaledWidth, &p.scaledHeight, &p.left, &p.top, &used) != 6 ||
      note.size() != prefix.size() + size_t(used)) {
    return std::nullopt;
  }
  // The last two tests also make the scaled sizes at least as large as the part, hence above zero
  // for the divisions in describeSeenPart.
  const bool fits = p.width > 0 && p.height > 0 && p.width <= kSeenColumns &&
                    p.height <= kShowPictureHeight && p.left >= 0 && p.top >= 0 &&
                    p.left <= p.scaledWidth - p.width && p.top <= p.scaledHeight - p.height;
  if (!fits) return std::nullopt;
  return p;
}

std::string describeSeenPart(const SeenPart& p) {
  if (p.whole()) return "the whole picture";
  const std::string across = whereAlong(p.left, p.width, p.scaledWidth, "left", "right");
  const std::string down = whereAlong(p.top, p.height, p.scaledHeight, "top", "bottom");
  if (across == "?" || down == "?") {
    return "a " + percentText(p.share()) + " part of it, " +
           percentText(double(p.left) / p.scaledWidth) + " of its width from the left and " +
           percentText(double(p.top) / p.scaledHeight) + " of its height from the top";
  }
  // An axis seen whole adds no word, and two centred axes share one. A part of 500 x 600 from the
  // left edge of 1067 x 600 becomes "its left 47 %".
  std::string where = across.empty() || down.empty() ? across + down
                      : across == down               ? across
                                                     : down + "-" + across;
  return "its " + where + " " + percentText(p.share());
}

bool fitsTheShow(int width, int height, int orientation, bool fitted) {
  // A picture stored turned is refused even when it carries the note.
  if (orientation != 1) return false;
  return fitted || (width == kSeenColumns && height == kShowPictureHeight);
}

void fittedSize(int width, int height, bool contain, int& scaledWidth, int& scaledHeight) {
  // As ffmpeg's scale filter keeps the aspect: each side from the other,
  // rounded to nearest, then the larger (cover) or smaller (contain) pair.
  const auto rescale = [](int64_t a, int64_t b, int64_t c) {
    return static_cast<int>((a * b + c / 2) / c);
  };
  // For 1600 x 900 these are 1067 and 281, so covering gives 1067 x 600 and containing 500 x 281.
  // Width and height must be above zero, as each is a divisor.
  const int fromHeight = rescale(kShowPictureHeight, width, height);
  const int fromWidth = rescale(kSeenColumns, height, width);
  scaledWidth = contain ? std::min(fromHeight, kSeenColumns) : std::max(fromHeight, kSeenColumns);
  scaledHeight =
      contain ? std::min(fromWidth, kShowPictureHeight) : std::max(fromWidth, kShowPictureHeight);
  // A very flat or narrow picture can round to 0 when contained: 10000 x 1 would be 500 x 0.
  scaledWidth = std::max(scaledWidth, 1);
  scaledHeight = std::max(scaledHeight, 1);
}

}  // namespace media
