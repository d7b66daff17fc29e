// Where the 800x600 picture lands in a window or screen of any size, and how
// it gets there, for each of the player's scaling rules.
#pragma once

namespace sdl {

enum class ScaleMode {
  Sharp,    // nearest-neighbour up by a whole factor, then linear to the final size
  Nearest,  // nearest-neighbour straight to the final size
  Integer,  // the largest whole factor that fits, black borders around it
};

struct PictureLayout {
  // The picture's rectangle in the output area, centred; the rest is black.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // Sharp only: the whole factor of the nearest-neighbour step that comes
  // before the linear one. 1 when the picture goes straight to its rectangle.
  int upscale = 1;
  // Whether the last step filters linearly (else nearest-neighbour).
  bool linear = false;
};

// The layout of a picture of pictureWidth x pictureHeight in an area of
// areaWidth x areaHeight pixels (all above 0). Sharp and Nearest fill the
// area's width or height with the picture's aspect kept. Integer keeps a
// whole factor; an area smaller than the picture gets it scaled down to fit,
// linearly, as Sharp does.
PictureLayout layoutPicture(ScaleMode mode, int areaWidth, int areaHeight, int pictureWidth,
                            int pictureHeight);

}  // namespace sdl
