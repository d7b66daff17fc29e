/*
 * Gives a test its own working folder, runs the intro on a headless device and turns what was
 * shown into values to compare. A run hooks an Escape press into the device's pump callback and a
 * copying step into its image callback, then hands control to the intro until it returns.
 * ScratchDir changes the current directory of the whole process, so relative paths used during its
 * life land in its folder.
 */
#include "tests/support/harness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

#include "intro/run_intro.h"
#include "platform/pixel.h"
#include "platform/runtime.h"
#include "platform/soft/font.h"

namespace support {

ScratchDir::ScratchDir() : previous_(std::filesystem::current_path()) {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("drifnox-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
  // Step out before deleting, so the process is not left standing in a removed folder. The error
  // code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Frame Frame::of(const headless::Image& image) {
  Frame frame;
  frame.width = image.width;
  frame.height = image.height;
  frame.redHigh = image.redHigh;
  frame.pixels.assign(image.pixels, image.pixels + static_cast<size_t>(image.width) * image.height);
  return frame;
}

uint32_t Frame::rgb(int x, int y) const {
  return platform::rgbValue(platform::unpackPixel(at(x, y), redHigh));
}

bool Frame::allOf(uint32_t rgbColour) const {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (rgb(x, y) != rgbColour) return false;
    }
  }
  return true;
}

std::vector<uint32_t> Frame::rgbPixels() const {
  std::vector<uint32_t> out;
  out.reserve(pixels.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) out.push_back(rgb(x, y));
  }
  return out;
}

std::vector<uint32_t> captionImage(const std::string& text, int x, int y) {
  std::vector<uint32_t> image(800 * 600, 0);
  soft::Font::builtIn().draw(image.data(), 800, 800, 600, x, y, text.c_str(), 0xffffff);
  return image;
}

std::vector<uint32_t> captionOnBlack(const std::string& text, float phase) {
  const int width = soft::Font::builtIn().measure(text.c_str());
  // Phase 0 gives row 290 and a quarter turn gives row 340. The halved width is an integer
  // division, so a 101-pixel caption starts at column 150 - 50 = 100.
  const int y = static_cast<int>(std::nearbyint(290 + 50 * std::sin(double{phase})));
  return captionImage(text, 150 - width / 2, y);
}

void endAtIteration(headless::HeadlessDevice& device, int iteration) {
  auto previous = device.onPump;
  device.onPump = [previous, iteration](headless::HeadlessDevice& d, int pump) {
    if (previous) previous(d, pump);
    // The earlier script runs first, so Escape is set after whatever it did to the keys. Testing
    // >= rather than == presses it again at each later pump, even if that script lets it go.
    if (pump >= iteration) d.setKey(KeyEscape, true);
  };
}

int runIntroFor(headless::HeadlessDevice& device, int iterations, const std::vector<int>& keep,
                std::map<int, Frame>* kept) {
  endAtIteration(device, iterations);
  if (kept) {
    device.onImage = [&keep, kept](const headless::Image& image, int flip, bool) {
      const int iteration = flip - 1;  // flip n shows what iteration n - 1 composed
      if (std::find(keep.begin(), keep.end(), iteration) != keep.end()) {
        (*kept)[iteration] = Frame::of(image);
      }
    };
  }
  return runIntro(device);
}

std::string printed(float value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, double{value});
  return text;
}

std::vector<std::string> callsStartingWith(const headless::HeadlessDevice& device,
                                           const std::vector<std::string>& prefixes) {
  std::vector<std::string> found;
  for (const auto& call : device.calls()) {
    for (const auto& prefix : prefixes) {
      if (call.rfind(prefix, 0) == 0) {
        found.push_back(call);
        // One matching prefix is enough; without the break a call that fits two prefixes would be
        // listed twice.
        break;
      }
    }
  }
  return found;
}

}  // namespace support
