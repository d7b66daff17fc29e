// Sprites by number: loaded from picture files, grabbed from the back
// buffer, copied onto it with clipping.
#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/pixel.h"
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

// The pixels of every sprite there is, 4 bytes each.
uint64_t heldSpriteBytes() {
  uint64_t bytes = 0;
  if (auto* list = runtime::sprites()) {
    list->forEach([&bytes](int, const runtime::Sprite& sprite) {
      bytes += uint64_t(sprite.width) * uint64_t(sprite.height) * 4;
    });
  }
  return bytes;
}

// Decodes a picture straight into the rows of a new surface in the screen's
// pixel format, with no RGB copy of the whole picture on the way.
class SurfaceSink final : public decode::PictureSink {
 public:
  SurfaceSink() = default;
  SurfaceSink(const SurfaceSink&) = delete;
  SurfaceSink& operator=(const SurfaceSink&) = delete;
  ~SurfaceSink() {
    if (surface_) unlockAndRelease();
  }

  uint64_t libraryBudget(int width, int height) override {
    const uint64_t sprite = uint64_t(width) * uint64_t(height) * 4;
    const uint64_t strips = uint64_t(std::max(state().screenHeight, 0)) * uint64_t(width) * 4;
    // The sprites already made (the strips of a picture cut before) are
    // paid for out of the same budget.
    const uint64_t held = heldSpriteBytes();
    const uint64_t budget = state().pictureBudget - std::min(held, state().pictureBudget);
    if (sprite + strips >= budget) return 0;
    width_ = width;
    height_ = height;
    return budget - sprite - strips;
  }

  bool begin() override {
    surface_ = device().createSurface(width_, height_);
    if (!surface_) return false;
    if (device().lock(surface_, pixels_) != SurfaceResult::Ok) {
      device().releaseSurface(surface_);
      surface_ = nullptr;
      return false;
    }
    return true;
  }

  void putRow(int y, const uint8_t* rgb) override {
    uint32_t* row = pixels_.pixels + static_cast<ptrdiff_t>(y) * pixels_.pitch;
    const bool redHigh = state().redHigh;
    for (int x = 0; x < width_; ++x, rgb += 3) {
      row[x] = platform::packPixel({rgb[0], rgb[1], rgb[2]}, redHigh);
    }
    rowsPut_ = y + 1;
  }

  // The finished surface, its rows never decoded black; the caller owns it.
  platform::Surface* take() {
    for (int y = rowsPut_; y < height_; ++y) {
      std::fill_n(pixels_.pixels + static_cast<ptrdiff_t>(y) * pixels_.pitch, width_, 0u);
    }
    device().unlock(surface_);
    return std::exchange(surface_, nullptr);
  }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  void unlockAndRelease() {
    device().unlock(surface_);
    device().releaseSurface(surface_);
  }

  int width_ = 0;
  int height_ = 0;
  int rowsPut_ = 0;
  platform::Surface* surface_ = nullptr;
  platform::PixelLock pixels_;
};

// LoadSpriteFile's steps; allocation failures surface as std::bad_alloc.
int loadSprite(runtime::SpriteTable& list, int number, const char* fileName, int mode) {
  std::vector<uint8_t> bytes;
  if (!device().readFile(fileName, bytes)) return 0;
  ReleaseSprite(number);
  const runtime::PictureDecoder* decoder = pictureDecoderFor(bytes);
  if (!decoder) return 0;
  runtime::Sprite sprite{nullptr, 0, 0, true, fileName, mode};
  SurfaceSink sink;
  if (!decoder->decode(bytes.data(), bytes.size(), sink)) return 0;
  bytes = {};
  list.put(number, {});  // the sink still owns the surface if this throws
  sprite.width = sink.width();
  sprite.height = sink.height();
  sprite.surface = sink.take();
  list.put(number, std::move(sprite));  // moves only: nothing throws now
  return 1;
}

}  // namespace

int LoadSpriteFile(int number, const char* fileName, int mode) {
  auto* list = runtime::sprites();
  if (!list || !fileName) return 0;
  try {
    return loadSprite(*list, number, fileName, mode);
  } catch (const std::bad_alloc&) {
    // Memory that can't be had fails the load quietly, as a picture that
    // can't be decoded does.
    return 0;
  }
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
  // Called for every strip of every frame: the state is looked up once, and
  // only the sprite's shape is read unless its surface was lost.
  runtime::State& s = state();
  runtime::SpriteShape sprite;
  const bool found = s.store && s.store->sprites.shapeOf(number, sprite);
  if (!found || !screenActive || !s.drawingTarget) return 0;
  platform::Rect source;
  int targetX = 0;
  int targetY = 0;
  if (!clipToScreen(s, x, y, sprite.width, sprite.height, source, targetX, targetY)) return 0;
  const SurfaceResult result =
      s.device->blitFast(s.drawingTarget, targetX, targetY, sprite.surface, source);
  if (result == SurfaceResult::Lost) {
    // A picture comes back from its file; a grabbed sprite has none and keeps
    // its restored surface.
    const runtime::Sprite* lost = s.store->sprites.find(number);
    if (lost && lost->fromFile) {
      const std::string fileName = lost->fileName;
      LoadSpriteFile(number, fileName.c_str(), lost->mode);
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
