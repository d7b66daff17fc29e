#include "platform/null/null_device.h"

#include <cstdio>
#include <cstring>

#include "platform/key_states.h"

namespace null_device {

namespace {
// The rate the mixer would feed a sound card at; nothing reads its output.
constexpr int kOutputRate = 48000;
}  // namespace

NullDevice::NullDevice(Options options)
    : options_(options), pacer_(clock_, options.framesPerSecond) {}

bool NullDevice::createWindow(platform::ActivationHandler onActivate) {
  onActivate_ = onActivate;
  return true;
}

// The shown window becomes the active one at the first pump after it is
// shown, as a window message would make it.
void NullDevice::pumpMessages() {
  if (!activationPending_) return;
  activationPending_ = false;
  if (onActivate_) onActivate_(true);
}

int NullDevice::messageBox(const char* title, const char* text, int) {
  std::fprintf(stderr, "%s: %s\n", title, text);
  return 1;
}

bool NullDevice::setDisplayMode(int width, int height, int bitsPerPixel) {
  if (bitsPerPixel != 32 || width <= 0 || height <= 0) return false;
  modeWidth_ = width;
  modeHeight_ = height;
  return true;
}

bool NullDevice::createFlippingChain() {
  if (modeWidth_ == 0) return false;
  makeFlippingChain(modeWidth_, modeHeight_, true);
  return true;
}

// A port copies front() to its screen here, after the tick.
void NullDevice::present() {
  pacer_.waitForTick();
  ++frames_;
}

void NullDevice::waitForVerticalBlank() {
  pacer_.waitForTick();
  ++frames_;
}

bool NullDevice::readKeyboard(uint8_t state[256]) {
  std::memset(state, 0, 256);
  if (options_.escapeAfterFrames > 0 && frames_ >= options_.escapeAfterFrames) {
    state[platform::kScanCodeEscape] = platform::kKeyDown;
  }
  return true;
}

bool NullDevice::openSound() {
  startMixer(kOutputRate);
  return true;
}

}  // namespace null_device
