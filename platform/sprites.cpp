// Sprites by number: loaded from picture files, grabbed from the back
// buffer, copied onto it with clipping.
#include <algorithm>
#include <cstdint>

#include "platform/runtime.h"
#include "platform/runtime_state.h"

using platform::SurfaceResult;
using runtime::device;
using runtime::state;

namespace {

runtime::Sprite* findSprite(int number) {
  auto* list = runtime::sprites();
  return list ? list->find(number) : nullptr;
}

const runtime::PictureDecoder* pictureDecoderFor(const std::vector<uint8_t>& bytes) {
  for (const auto& decoder : state().pictureDecoders) {
    if (decoder.recognises(bytes.data(), bytes.size())) return &decoder;
  }
  return nullptr;
}

// A surface of the picture's size holding its pixels in the screen's format.
platform::Surface* makePictureSurface(const decode::RgbImage& image) {
  platform::Surface* surface = device().createSurface(image.width, image.height);
  if (!surface) return nullptr;
  platform::PixelLock pixels;
  if (device().lock(surface, pixels) != SurfaceResult::Ok) {
    device().releaseSurface(surface);
    return nullptr;
  }
  const uint8_t* rgb = image.rgb.data();
  for (int y = 0; y < image.height; ++y) {
    uint32_t* row = pixels.pixels + static_cast<ptrdiff_t>(y) * pixels.pitch;
    for (int x = 0; x < image.width; ++x, rgb += 3) {
      row[x] = runtime::packColour(rgb[0], rgb[1], rgb[2]);
    }
  }
  device().unlock(surface);
  return surface;
}

}  // namespace

int LoadSpriteFile(int number, const char* fileName, int mode) {
  auto* list = runtime::sprites();
  std::vector<uint8_t> bytes;
  if (!list || !fileName || !device().readFile(fileName, bytes)) return 0;
  ReleaseSprite(number);
  const runtime::PictureDecoder* decoder = pictureDecoderFor(bytes);
  if (!decoder) return 0;
  decode::RgbImage image;
  if (!decoder->decode(bytes.data(), bytes.size(), image)) return 0;
  bytes = {};
  platform::Surface* surface = makePictureSurface(image);
  if (!surface) return 0;
  list->put(number, {surface, image.width, image.height, true, fileName, mode});
  return 1;
}

int ReleaseSprite(int number) {
  auto* list = runtime::sprites();
  runtime::Sprite* sprite = list ? list->find(number) : nullptr;
  if (!sprite) return 0;
  device().releaseSurface(sprite->surface);
  list->erase(number);
  return 1;
}

int GetSpriteWidth(int number) {
  const runtime::Sprite* sprite = findSprite(number);
  return sprite ? sprite->width : 0;
}

namespace {

// The part of a w x h sprite at (x, y) that lies on the screen, as a source
// rectangle and its target position; false when none of it does.
bool clipToScreen(const runtime::State& s, int x, int y, int w, int h, platform::Rect& source,
                  int& targetX, int& targetY) {
  const int64_t screenW = s.screenWidth;
  const int64_t screenH = s.screenHeight;
  if (x >= screenW || y >= screenH || x <= -int64_t{w} || y <= -int64_t{h}) return false;
  const int64_t left = std::max<int64_t>(0, -int64_t{x});
  const int64_t top = std::max<int64_t>(0, -int64_t{y});
  const int64_t right = std::min<int64_t>(w, screenW - x);
  const int64_t bottom = std::min<int64_t>(h, screenH - y);
  source = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
  targetX = static_cast<int>(x + left);
  targetY = static_cast<int>(y + top);
  return true;
}

}  // namespace

int BlitSprite(int number, int x, int y) {
  // Called for every strip of every frame: the state is looked up once.
  runtime::State& s = state();
  runtime::Sprite* sprite = s.store ? s.store->sprites.find(number) : nullptr;
  if (!sprite || !screenActive || !s.drawingTarget) return 0;
  platform::Rect source;
  int targetX = 0;
  int targetY = 0;
  if (!clipToScreen(s, x, y, sprite->width, sprite->height, source, targetX, targetY)) return 0;
  const SurfaceResult result =
      s.device->blitFast(s.drawingTarget, targetX, targetY, sprite->surface, source);
  if (result == SurfaceResult::Lost) {
    // A picture comes back from its file; a grabbed sprite has none and keeps
    // its restored surface.
    if (sprite->fromFile) {
      const std::string fileName = sprite->fileName;
      LoadSpriteFile(number, fileName.c_str(), sprite->mode);
    }
    return 0;
  }
  return result == SurfaceResult::Ok ? 1 : 0;
}

int GrabScreenArea(int number, int x, int y, int width, int height, int mode) {
  auto* list = runtime::sprites();
  if (!list) return 0;
  ReleaseSprite(number);
  platform::Surface* back = state().drawingTarget;
  if (!back || width <= 0 || height <= 0) return 0;
  platform::Surface* surface = device().createSurface(width, height);
  if (!surface) return 0;
  // What lies outside the back buffer grabs as black; only the part on the
  // buffer is copied.
  device().colourFill(surface, 0);
  platform::Rect onScreen;
  int intoX = 0;
  int intoY = 0;
  if (clipToScreen(state(), x, y, width, height, onScreen, intoX, intoY)) {
    const platform::Rect source{intoX, intoY, onScreen.width, onScreen.height};
    device().blitFast(surface, onScreen.x, onScreen.y, back, source);
  }
  list->put(number, {surface, width, height, false, {}, mode});
  return 1;
}

namespace runtime {

void reloadFileSprites() {
  auto* list = sprites();
  if (!list) return;
  std::vector<std::pair<int, Sprite>> fromFiles;
  list->forEach([&fromFiles](int number, const Sprite& sprite) {
    if (sprite.fromFile) fromFiles.emplace_back(number, sprite);
  });
  for (const auto& [number, sprite] : fromFiles) {
    LoadSpriteFile(number, sprite.fileName.c_str(), sprite.mode);
  }
}

}  // namespace runtime
