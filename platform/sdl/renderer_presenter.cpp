/*
 * Each show uploads the pixels to picture_, blackens the borders, copies the picture into its
 * layout rectangle and presents. An upscale above 1 goes through enlarged_, a render target kept
 * until the factor or the picture changes; if that route fails, the picture is drawn directly.
 * Until makePicture has succeeded, show does nothing. The renderer handed in is owned here and
 * destroyed with the object.
 */
#include "platform/sdl/renderer_presenter.h"

namespace sdl {

RendererPresenter::~RendererPresenter() {
  releasePicture();
  // Comes after the textures: destroying a renderer frees its textures too, which would leave the
  // pointers dangling.
  SDL_DestroyRenderer(renderer_);
}

bool RendererPresenter::makePicture(int width, int height, bool redHigh) {
  releasePicture();
  // The 32-bit formats without alpha: the screen's top byte is unused.
  picture_ = SDL_CreateTexture(renderer_, redHigh ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_BGR888,
                               SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!picture_) return false;
  width_ = width;
  height_ = height;
  // A new texture's filter comes from an SDL hint, so the flag starts opposite to the wanted
  // value; otherwise setPictureFilter would return early.
  pictureLinear_ = true;
  setPictureFilter(false);
  return true;
}

void RendererPresenter::releasePicture() {
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  if (picture_) SDL_DestroyTexture(picture_);
  enlarged_ = picture_ = nullptr;
  // Zero matches no factor draw asks for (all above 1), so the next enlarged call builds a texture
  // for the new picture.
  enlargedFactor_ = 0;
}

void RendererPresenter::show(const uint32_t* pixels) {
  if (!picture_) return;
  SDL_UpdateTexture(picture_, nullptr, pixels, width_ * static_cast<int>(sizeof(uint32_t)));
  int areaWidth = 0;
  int areaHeight = 0;
  if (SDL_GetRendererOutputSize(renderer_, &areaWidth, &areaHeight) == 0 && areaWidth > 0 &&
      areaHeight > 0) {
    const scale::PictureLayout layout =
        scale::layoutPicture(mode_, areaWidth, areaHeight, width_, height_);
    fillBorders(layout, areaWidth, areaHeight);
    draw(layout);
  }
  SDL_RenderPresent(renderer_);
}

void RendererPresenter::draw(const scale::PictureLayout& layout) {
  if (layout.upscale > 1 && drawEnlarged(layout)) return;
  // Straight to the rectangle (or, where the renderer can't draw into a
  // texture, nearest-neighbour as the closest to sharp).
  setPictureFilter(layout.upscale == 1 && layout.linear);
  const SDL_Rect target{layout.x, layout.y, layout.width, layout.height};
  SDL_RenderCopy(renderer_, picture_, nullptr, &target);
}

bool RendererPresenter::drawEnlarged(const scale::PictureLayout& layout) {
  SDL_Texture* larger = enlarged(layout.upscale);
  if (!larger || SDL_SetRenderTarget(renderer_, larger) != 0) return false;
  // Nearest-neighbour turns each pixel into an even block: at factor 2, 800x600 fills 1600x1200
  // without blur.
  setPictureFilter(false);
  SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
  // Back to the window before larger is read, as a texture can't be source and target at once.
  SDL_SetRenderTarget(renderer_, nullptr);
  const SDL_Rect target{layout.x, layout.y, layout.width, layout.height};
  SDL_RenderCopy(renderer_, larger, nullptr, &target);
  return true;
}

SDL_Texture* RendererPresenter::enlarged(int factor) {
  if (enlargedFactor_ == factor) return enlarged_;
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  // Cleared before the attempts below, so a failure isn't taken for a cached texture and the next
  // call tries again.
  enlargedFactor_ = 0;
  enlarged_ = nullptr;
  if (!SDL_RenderTargetSupported(renderer_)) return nullptr;
  Uint32 format = SDL_PIXELFORMAT_RGB888;
  SDL_QueryTexture(picture_, &format, nullptr, nullptr, nullptr);
  enlarged_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width_ * factor,
                                height_ * factor);
  if (!enlarged_) return nullptr;
  SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
  enlargedFactor_ = factor;
  return enlarged_;
}

// The renderer's picture is undefined after each present: the borders are
// drawn every time.
void RendererPresenter::fillBorders(const scale::PictureLayout& layout, int areaWidth,
                                    int areaHeight) {
  // For example, a 1440x1080 picture at x 240 in a 1920x1080 area has right at 1680: both side
  // bars are 240 wide, and the top and bottom ones, with no height, are skipped.
  const int right = layout.x + layout.width;
  const int bottom = layout.y + layout.height;
  const SDL_Rect borders[] = {
      {0, 0, areaWidth, layout.y},
      {0, bottom, areaWidth, areaHeight - bottom},
      {0, layout.y, layout.x, layout.height},
      {right, layout.y, areaWidth - right, layout.height},
  };
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  for (const SDL_Rect& border : borders) {
    if (border.w > 0 && border.h > 0) SDL_RenderFillRect(renderer_, &border);
  }
}

void RendererPresenter::setPictureFilter(bool linear) {
  if (linear == pictureLinear_) return;
  SDL_SetTextureScaleMode(picture_, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  pictureLinear_ = linear;
}

}  // namespace sdl
