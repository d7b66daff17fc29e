// The runtime layer's own state, shared by its operation files.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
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

// The object lists live in a store of their own, made by InitObjectStore.
struct ObjectStore {
  std::map<int, Sprite> sprites;
  std::map<int, Sound> sounds;
};

struct PictureDecoder {
  bool (*recognises)(const uint8_t* data, size_t size);
  bool (*decode)(const uint8_t* data, size_t size, decode::RgbImage& image);
};
using SoundDecoder = bool (*)(const uint8_t* data, size_t size, decode::DecodedTune& tune);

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

struct State {
  platform::Device* device = nullptr;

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

// The store's sprite list, or null before InitObjectStore.
std::map<int, Sprite>* sprites();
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
