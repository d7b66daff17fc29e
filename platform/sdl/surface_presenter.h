// Presents on the CPU, straight into the window's own pixels (SDL's window
// surface, which X11 shares with the server). Where OpenGL could only be
// drawn on the CPU this spares a texture upload, a copy and a second scaling
// pass: the scaler writes the final picture in one go. The borders are drawn
// again only when the window's size changes or it was uncovered; otherwise
// each frame sends the picture's rectangle alone.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/scale/picture_scaler.h"
#include "platform/sdl/presenter.h"

namespace sdl {

class SurfacePresenter : public Presenter {
 public:
  SurfacePresenter(SDL_Window* window, scale::ScaleMode mode) : window_(window), mode_(mode) {}

  bool makePicture(int width, int height, bool redHigh) override;
  void releasePicture() override { width_ = height_ = 0; }
  void show(const uint32_t* pixels) override;
  void invalidate() override { whole_ = true; }

 private:
  void relayout(SDL_Surface* surface);
  void draw(const uint32_t* pixels, SDL_Surface* surface);

  SDL_Window* window_;
  scale::ScaleMode mode_;
  int width_ = 0;
  int height_ = 0;
  bool redHigh_ = true;
  scale::PictureScaler scaler_;
  scale::PictureLayout layout_;
  // The surface the layout was made for.
  SDL_Surface* surface_ = nullptr;
  void* surfacePixels_ = nullptr;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  bool direct_ = true;               // the surface takes the screen's pixel format as it is
  std::vector<uint32_t> converted_;  // the scaled picture where it does not
  bool whole_ = true;
};

}  // namespace sdl
