#include "platform/scale/scale_layout.h"

#include <algorithm>
#include <cstdint>

namespace scale {

namespace {

// numerator / denominator rounded to the nearest integer, ties to even.
int64_t roundedQuotient(int64_t numerator, int64_t denominator) {
  const int64_t whole = numerator / denominator;
  const int64_t twiceRest = 2 * (numerator % denominator);
  if (twiceRest > denominator || (twiceRest == denominator && whole % 2 != 0)) return whole + 1;
  return whole;
}

// The largest rectangle of the picture's aspect inside the area, centred;
// the side that does not fill the area is rounded to the nearest pixel.
PictureLayout fitted(int areaWidth, int areaHeight, int pictureWidth, int pictureHeight) {
  PictureLayout layout;
  const int64_t byWidth = int64_t{areaWidth} * pictureHeight;
  const int64_t byHeight = int64_t{areaHeight} * pictureWidth;
  if (byWidth <= byHeight) {
    layout.width = areaWidth;
    layout.height = static_cast<int>(roundedQuotient(byWidth, pictureWidth));
  } else {
    layout.height = areaHeight;
    layout.width = static_cast<int>(roundedQuotient(byHeight, pictureHeight));
  }
  layout.width = std::max(layout.width, 1);
  layout.height = std::max(layout.height, 1);
  return layout;
}

void centre(PictureLayout& layout, int areaWidth, int areaHeight) {
  layout.x = (areaWidth - layout.width) / 2;
  layout.y = (areaHeight - layout.height) / 2;
}

int ceilDiv(int a, int b) {
  return (a + b - 1) / b;
}

}  // namespace

PictureLayout layoutPicture(ScaleMode mode, int areaWidth, int areaHeight, int pictureWidth,
                            int pictureHeight) {
  PictureLayout layout = fitted(areaWidth, areaHeight, pictureWidth, pictureHeight);
  const int whole = std::min(areaWidth / pictureWidth, areaHeight / pictureHeight);
  if (mode == ScaleMode::Integer && whole >= 1) {
    layout.width = whole * pictureWidth;
    layout.height = whole * pictureHeight;
  } else if (mode != ScaleMode::Nearest) {
    // The smallest whole factor whose picture covers the rectangle: from
    // there the filter only ever shrinks, so no row is lost or doubled.
    layout.upscale =
        std::max({1, ceilDiv(layout.width, pictureWidth), ceilDiv(layout.height, pictureHeight)});
    const bool exact = layout.upscale * pictureWidth == layout.width &&
                       layout.upscale * pictureHeight == layout.height;
    layout.linear = !exact;
    if (exact) layout.upscale = 1;
  }
  centre(layout, areaWidth, areaHeight);
  return layout;
}

}  // namespace scale
