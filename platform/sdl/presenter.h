// Shows the screen's pixels in the window at whatever size the window has,
// by the player's scaling rule, with black borders around the picture.
#pragma once

#include <cstdint>

namespace sdl {

class Presenter {
 public:
  virtual ~Presenter() = default;

  // Ready for screens of width x height in the 32-bit format with red in the
  // high byte or the low. False with SDL_GetError set.
  virtual bool makePicture(int width, int height, bool redHigh) = 0;
  virtual void releasePicture() = 0;

  // Takes the screen's pixels (rows `width` apart) and presents them.
  virtual void show(const uint32_t* pixels) = 0;

  // The window's contents were lost (uncovered): the next show draws it whole.
  virtual void invalidate() {}
};

}  // namespace sdl
