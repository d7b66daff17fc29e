// Presents through an SDL renderer (a GPU's, normally): the screen goes into
// a streaming texture; for the sharp rule it is drawn nearest-neighbour into
// a texture a whole factor larger, which is filtered linearly down to its
// rectangle.
#pragma once

#include <SDL.h>

#include "platform/scale/scale_layout.h"
#include "platform/sdl/presenter.h"

namespace sdl {

class RendererPresenter : public Presenter {
 public:
  RendererPresenter(SDL_Renderer* renderer, scale::ScaleMode mode)
      : renderer_(renderer), mode_(mode) {}
  ~RendererPresenter() override;
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  bool makePicture(int width, int height, bool redHigh) override;
  void releasePicture() override;
  void show(const uint32_t* pixels) override;

 private:
  void draw(const scale::PictureLayout& layout);
  bool drawEnlarged(const scale::PictureLayout& layout);
  SDL_Texture* enlarged(int factor);
  void fillBorders(const scale::PictureLayout& layout, int areaWidth, int areaHeight);
  void setPictureFilter(bool linear);

  SDL_Renderer* renderer_;
  scale::ScaleMode mode_;
  SDL_Texture* picture_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool pictureLinear_ = false;
  SDL_Texture* enlarged_ = nullptr;  // the picture times enlargedFactor_
  int enlargedFactor_ = 0;
};

}  // namespace sdl
