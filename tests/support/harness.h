// Running the intro headless in a scratch folder, and reading back what it
// showed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless_device.h"

namespace support {

// A fresh temporary folder made the current directory for the test's life.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// A copy of a composed image.
struct Frame {
  int width = 0;
  int height = 0;
  bool redHigh = true;
  std::vector<uint32_t> pixels;
  static Frame of(const headless::Image& image);
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // The pixel at (x, y) as 0xRRGGBB whatever the byte order.
  uint32_t rgb(int x, int y) const;
  bool allOf(uint32_t rgbColour) const;
  // Every pixel as 0xRRGGBB, rows top first.
  std::vector<uint32_t> rgbPixels() const;
};

// An 800 x 600 image (0xRRGGBB pixels) holding only `text` in white on black
// with its top-left corner at (x, y): the caption font's own drawing.
std::vector<uint32_t> captionImage(const std::string& text, int x, int y);

// What a frame without pictures shows: `text` where the caption step puts
// it for the caption phase `phase`, centred on column 150 with its top edge
// at 290 + 50 sin(phase), rounded to the nearest row.
std::vector<uint32_t> captionOnBlack(const std::string& text, float phase);

// Holds Escape down from the snapshot of iteration `iteration` on (numbered
// from 1), so that iteration is the last, then keeps whatever pump script the
// device already had.
void endAtIteration(headless::HeadlessDevice& device, int iteration);

// Runs the intro until its `iterations`-th iteration and keeps the images
// composed in the listed iterations (the first image shown, start-up's black,
// counts as iteration 0). Returns the exit code.
int runIntroFor(headless::HeadlessDevice& device, int iterations, const std::vector<int>& keep = {},
                std::map<int, Frame>* kept = nullptr);

// A single-precision value printed to `digits` significant digits, as the
// figures it is checked against were printed.
std::string printed(float value, int digits);

// Calls of the device log that start with one of the given prefixes, in order.
std::vector<std::string> callsStartingWith(const headless::HeadlessDevice& device,
                                           const std::vector<std::string>& prefixes);

}  // namespace support
