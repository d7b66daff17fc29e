// Where a picture lands in a window, a screen or a video frame of any size,
// and how it gets there, for each scaling rule. The player and the capture
// tool's --size share it, so both put the picture in the same rectangle.
#pragma once

namespace scale {

enum class ScaleMode {
  Sharp,    // each pixel a whole-factor square, then filtered to the final size
  Nearest,  // nearest-neighbour straight to the final size
  Integer,  // the largest whole factor that fits, black borders around it
};

struct PictureLayout {
  // The picture's rectangle in the output area, centred; the rest is black.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // Filtered only: the whole factor each source pixel is enlarged by before
  // the filter. 1 when the picture goes straight to its rectangle.
  int upscale = 1;
  // Whether the last step filters (the triangle of scale_taps.h), else
  // nearest-neighbour.
  bool linear = false;
};

// The layout of a picture of pictureWidth x pictureHeight in an area of
// areaWidth x areaHeight pixels (all above 0). Sharp and Nearest fill the
// area's width or height with the picture's aspect kept, the other side
// rounded to the nearest pixel (ties to even). Integer keeps a whole factor;
// an area smaller than the picture gets it filtered down to fit, as Sharp
// does.
PictureLayout layoutPicture(ScaleMode mode, int areaWidth, int areaHeight, int pictureWidth,
                            int pictureHeight);

}  // namespace scale
