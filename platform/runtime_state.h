// The runtime layer's own state, shared by its operation files.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/decode/jpeg.h"
#include "platform/decode/ogg.h"
#include "platform/device.h"

namespace runtime {

struct Sprite {
  platform::Surface* surface = nullptr;
  int width = 0;
  int height = 0;
  bool fromFile = false;  // only file-loaded sprites can be reloaded
  std::string fileName;
  int mode = 0;
};

struct Sound {
  platform::SoundBuffer* buffer = nullptr;
};

// What copying a sprite needs: its surface and size.
struct SpriteShape {
  platform::Surface* surface = nullptr;
  int width = 0;
  int height = 0;
};

// Sprites by any 32-bit number. The numbers the intro draws every frame (0 to
// 1199, 1000 among them) sit in a flat table indexed by number; every other
// number, negative or huge, falls back to an ordered map. The shapes of the
// flat numbers are also kept in a dense table of their own: a frame looks up
// to 1,197 strips, and its fills and copies push the full records (a quarter
// of them names) out of the cache between one frame and the next.
class SpriteTable {
 public:
  static constexpr int kFlatNumbers = 1200;

  SpriteTable() : flat_(kFlatNumbers), shapes_(kFlatNumbers) {}

  // The sprite's shape; false when the number holds no sprite with a surface.
  bool shapeOf(int number, SpriteShape& shape) const {
    if (isFlat(number)) {
      shape = shapes_[static_cast<size_t>(number)];
    } else {
      const auto found = others_.find(number);
      if (found == others_.end()) return false;
      shape = {found->second.surface, found->second.width, found->second.height};
    }
    return shape.surface != nullptr;
  }
  Sprite* find(int number) {
    if (isFlat(number)) {
      auto& slot = flat_[static_cast<size_t>(number)];
      return slot ? &*slot : nullptr;
    }
    const auto found = others_.find(number);
    return found == others_.end() ? nullptr : &found->second;
  }
  // Puts `sprite` under `number`, replacing what was there (without
  // releasing its surface: that is the caller's). A sprite found is changed
  // through put, never in place, so its shape stays in step.
  void put(int number, Sprite sprite);
  // Forgets the sprite of `number`, if any; its surface is the caller's.
  void erase(int number);
  // Calls visit(number, sprite) for every sprite, in ascending number order.
  template <typename Visit>
  void forEach(Visit visit) const;
  void clear();

 private:
  static bool isFlat(int number) { return number >= 0 && number < kFlatNumbers; }
  std::vector<std::optional<Sprite>> flat_;
  std::vector<SpriteShape> shapes_;  // of flat_, kept by put, erase and clear
  std::map<int, Sprite> others_;
};

template <typename Visit>
void SpriteTable::forEach(Visit visit) const {
  auto other = others_.begin();
  for (; other != others_.end() && other->first < 0; ++other) visit(other->first, other->second);
  for (int number = 0; number < kFlatNumbers; ++number) {
    if (const auto& slot = flat_[static_cast<size_t>(number)]) visit(number, *slot);
  }
  for (; other != others_.end(); ++other) visit(other->first, other->second);
}

// The object lists live in a store of their own, made by InitObjectStore.
struct ObjectStore {
  SpriteTable sprites;
  std::map<int, Sound> sounds;
};

struct PictureDecoder {
  bool (*recognises)(const uint8_t* data, size_t size);
  bool (*decode)(const uint8_t* data, size_t size, decode::PictureSink& sink);
};
using SoundDecoder = bool (*)(const uint8_t* data, size_t size, decode::DecodedTune& tune,
                              decode::PcmLength length);

struct Colour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// One open 2D drawing context on the back buffer.
struct Drawing {
  platform::TextContext* heldContext = nullptr;  // taken by ScreenOutput
  bool open = false;                             // made current by BeginScreenDrawing
  int cursorX = 0;
  int cursorY = 0;
  Colour textColour;
  int mode = 0;
};

// One budget for all the pictures cost together: the sprites already made
// (the strips cut from pictures loaded before), and for the picture being
// loaded its sprite (4 bytes a pixel), the strips the show will cut from it
// (one per screen row, each as wide as the picture) and the decoder's
// working memory. A picture is refused when it would pass what is left, so
// the first picture may take the whole budget and the second gets what the
// first one's strips leave. Two 48-megapixel photos (8064 x 6048: 186 MiB of
// sprite and 18.5 MiB of strips each) fit; a small file that states a larger
// picture can't make a load take more.
constexpr uint64_t kPictureBudget = uint64_t{240} << 20;

struct State {
  platform::Device* device = nullptr;
  uint64_t pictureBudget = kPictureBudget;  // lowered only by fuzzing, to keep it fast

  std::unique_ptr<ObjectStore> store;
  std::vector<PictureDecoder> pictureDecoders;
  std::vector<SoundDecoder> soundDecoders;

  // InitSprites and the screen.
  bool windowMade = false;
  bool displayMade = false;
  bool cursorHidden = false;
  bool exclusive = false;
  bool chainMade = false;
  bool redHigh = true;
  int screenWidth = 0;
  int screenHeight = 0;
  int screenDepth = 0;
  platform::Surface* drawingTarget = nullptr;

  // Input.
  bool inputMade = false;
  bool keyboardMade = false;
  bool keyboardPolled = false;
  bool mouseMade = false;
  std::array<uint8_t, 256> keys{};

  bool audioOpen = false;
  Drawing drawing;
};

State& state();
platform::Device& device();

// The store's sprite table, or null before InitObjectStore.
SpriteTable* sprites();
std::map<int, Sound>* sounds();

// A colour as a 32-bit pixel of the open screen (platform/pixel.h), each
// component taken modulo 256.
uint32_t packColour(int red, int green, int blue);

// Frees every sprite and the screen: the shared part of ShutdownSprites and
// of a failed OpenScreen, which keeps the display object.
void closeScreen();

// Reloads every sprite that came from a file, after the surfaces were lost.
void reloadFileSprites();

}  // namespace runtime
