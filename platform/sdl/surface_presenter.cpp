/*
 * Scales each frame into the SDL window surface and sends it to the window. makePicture stores the
 * picture's size and forgets the cached surface, so the next show that gets a surface runs
 * relayout, which settles the geometry and the pixel path draw follows. whole_ carries the need to
 * repaint the borders to the next show that completes.
 */
#include "platform/sdl/surface_presenter.h"

namespace sdl {

namespace {

Uint32 screenFormat(bool redHigh) {
  return redHigh ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_BGR888;
}

// The pitch counts bytes, so the row step is taken on a byte pointer; x then steps in 32-bit
// pixels.
uint32_t* pixelAt(SDL_Surface* surface, int x, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                     static_cast<int64_t>(y) * surface->pitch) +
         x;
}

}  // namespace

bool SurfacePresenter::makePicture(int width, int height, bool redHigh) {
  width_ = width;
  height_ = height;
  redHigh_ = redHigh;
  surface_ = nullptr;  // lays out again at the next show
  return SDL_GetWindowSurface(window_) != nullptr;
}

void SurfacePresenter::show(const uint32_t* pixels) {
  if (width_ <= 0 || height_ <= 0) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface || surface->w <= 0 || surface->h <= 0) return;
  // The address alone doesn't identify a surface: a new one may reuse it, so its pixels and size
  // are compared too.
  if (surface != surface_ || surface->pixels != surfacePixels_ || surface->w != surfaceWidth_ ||
      surface->h != surfaceHeight_) {
    relayout(surface);
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (whole_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  draw(pixels, surface);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  const SDL_Rect picture{layout_.x, layout_.y, layout_.width, layout_.height};
  if (whole_) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_UpdateWindowSurfaceRects(window_, &picture, 1);
  }
  // A failed lock returns before this, so the borders are still painted next time.
  whole_ = false;
}

void SurfacePresenter::relayout(SDL_Surface* surface) {
  surface_ = surface;
  surfacePixels_ = surface->pixels;
  surfaceWidth_ = surface->w;
  surfaceHeight_ = surface->h;
  layout_ = scale::layoutPicture(mode_, surface->w, surface->h, width_, height_);
  scaler_.prepare(width_, height_, layout_);
  // The scaler's stride is in pixels, so a direct write also needs a pitch of whole pixels: 2560
  // bytes give 640, while 2562 goes through converted_.
  direct_ = surface->format->format == screenFormat(redHigh_) && surface->pitch % 4 == 0;
  converted_.assign(direct_ ? 0 : static_cast<size_t>(layout_.width) * layout_.height, 0);
  whole_ = true;
}

void SurfacePresenter::draw(const uint32_t* pixels, SDL_Surface* surface) {
  if (direct_) {
    scaler_.scale(pixels, width_, pixelAt(surface, layout_.x, layout_.y), surface->pitch / 4);
    return;
  }
  // Another format (16 bits, alpha, another byte order): scaled first, then
  // converted into the surface by SDL.
  scaler_.scale(pixels, width_, converted_.data(), layout_.width);
  auto* target = static_cast<uint8_t*>(surface->pixels) +
                 static_cast<int64_t>(layout_.y) * surface->pitch +
                 static_cast<int64_t>(layout_.x) * surface->format->BytesPerPixel;
  SDL_ConvertPixels(layout_.width, layout_.height, screenFormat(redHigh_), converted_.data(),
                    layout_.width * static_cast<int>(sizeof(uint32_t)), surface->format->format,
                    target, surface->pitch);
}

}  // namespace sdl
