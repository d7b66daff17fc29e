#include "platform/web/web_device.h"

#include <algorithm>

#include "platform/default_device.h"
#include "platform/key_states.h"
#include "platform/web/page_bridge.h"
#include "platform/web/page_input.h"
#include "platform/web/page_sound.h"

namespace platform {
std::unique_ptr<Device> makeDefaultDevice() {
  return std::make_unique<web::WebDevice>();
}
}  // namespace platform

namespace web {

namespace {

// Web Audio asks for sound on the page's main thread: a long buffer rides
// over a busy frame. Nothing the show plays answers a key.
constexpr int kSoundBufferFrames = 4096;

// The rates an audio context can be made at (Chromium's range).
constexpr uint32_t kMinContextRate = 3000;
constexpr uint32_t kMaxContextRate = 768000;

// A tune is made as soon as its decode has passed its checks and decoded
// anything; each audio turn decodes as far as it plays, and the rest
// decodes on for this long after each frame is shown (the frame loop's own
// work takes a few milliseconds of the 16.7 between frames).
constexpr size_t kSoundFrameBytes = 4;
constexpr double kDecodeAheadMs = 4;

// The canvas shows every pixel as opaque; the show's pixels leave alpha 0.
constexpr uint32_t kOpaque = 0xFF000000;

// The one device of a run, whose mixer the page's audio turns fill from.
WebDevice* soundDevice = nullptr;

// A decode hands the page its turn after a frame's time of work, so the
// page keeps answering: the browser may run a message task before an
// overdue timer, so a timer can wait out two such stretches.
constexpr double kMaxWorkMs = 16;

// The clock is asked at every this many steps: a step is tens of
// microseconds of work, a call out to the page's clock a few.
constexpr int kStepsPerClockCheck = 8;

void letPageAnswerDuringWork() {
  static double lastTurnEnded = 0;
  static int steps = 0;
  if (++steps < kStepsPerClockCheck) return;
  steps = 0;
  if (pageNow() - lastTurnEnded < kMaxWorkMs) return;
  yieldToPage();
  lastTurnEnded = pageNow();
}

}  // namespace

WebDevice::WebDevice() : pacer_({pageNow, waitForAnimationFrame, yieldToPage}) {}

WebDevice::~WebDevice() {
  closeSound();
  stopListening();
  tellPage("ended");
}

// --- window ---

bool WebDevice::createWindow(platform::ActivationHandler onActivate) {
  if (!windowMade_) {
    if (!hasCanvas()) return false;
    listenToPage();
    windowMade_ = true;
  }
  onActivate_ = onActivate;
  return true;
}

bool WebDevice::placeWindow(const char* title, int width, int height) {
  if (!windowMade_ || width <= 0 || height <= 0) return false;
  setPageTitle(title ? title : "");
  return true;
}

void WebDevice::hideWindow() {
  windowShown_ = false;
  keyboard_.unacquire();
}

void WebDevice::showCursor(bool visible) {
  if (windowMade_) showCanvasCursor(visible);
}

void WebDevice::pumpMessages() {
  // Only Escape ends the run: the page sends no quit request.
  if (windowMade_) {
    const bool wasActive = active();
    focused_ = pageFocused();
    visible_ = pageVisible();
    if (active() != wasActive) setActive(active());
  }
  if (!stopping_ && endRequest()) {
    // The Escape that ends the run is read in the foreground.
    stopping_ = true;
    const bool wasActive = active();
    focused_ = visible_ = true;
    if (!wasActive) setActive(true);
  }
}

int WebDevice::endRequest() {
  return pageAskedToStop() ? 1 : 0;
}

void WebDevice::waitForVerticalBlank() {
  pacer_.waitForTick();
  decodeAhead();
}

void WebDevice::setActive(bool active) {
  if (!active) {
    // As an exclusive display and a foreground keyboard do: the surfaces must
    // be restored and the keyboard acquired again before they work (the page
    // lets go of the keys held).
    if (exclusive_) loseSurfaces();
    keyboard_.unacquire();
  }
  if (windowShown_ && onActivate_) onActivate_(active);
}

int WebDevice::messageBox(const char* title, const char* text, int) {
  showPageMessage(title ? title : "", text ? text : "");
  return 1;  // the only button, OK
}

// --- display ---

void WebDevice::releaseDisplay() {
  modeWidth_ = modeHeight_ = 0;
}

bool WebDevice::setExclusiveMode() {
  // The canvas is the page's own: there is nothing to take over.
  exclusive_ = windowMade_;
  return exclusive_;
}

void WebDevice::setNormalMode() {
  exclusive_ = false;
  modeWidth_ = modeHeight_ = 0;
}

bool WebDevice::setDisplayMode(int width, int height, int bitsPerPixel) {
  if (!windowMade_ || !exclusive_ || bitsPerPixel != 32 || width <= 0 || height <= 0) return false;
  // The mode is the canvas's size in pixels; the page scales the canvas.
  setCanvasSize(width, height);
  modeWidth_ = width;
  modeHeight_ = height;
  return true;
}

bool WebDevice::createFlippingChain() {
  if (!windowMade_ || modeWidth_ <= 0) return false;
  // The canvas takes red, green, blue, alpha in memory order: red low.
  makeFlippingChain(modeWidth_, modeHeight_, false);
  return true;
}

void WebDevice::present() {
  if (!pacer_.waitForTick()) return;  // a whole period late: not shown
  const soft::SoftSurface& shown = *front();
  canvasPixels_.resize(shown.pixels.size());
  std::transform(shown.pixels.begin(), shown.pixels.end(), canvasPixels_.begin(),
                 [](uint32_t pixel) { return pixel | kOpaque; });
  putCanvas(canvasPixels_.data(), shown.width, shown.height);
  // Between the first image and the next, the first the show can light,
  // nothing is decoded ahead.
  if (imagesShown_++ > 0) decodeAhead();
}

// --- input ---

bool WebDevice::createInput() {
  return keyboard_.makeInput(windowMade_);
}

bool WebDevice::createKeyboard() {
  return keyboard_.makeKeyboard();
}

void WebDevice::releaseKeyboard() {
  keyboard_.releaseKeyboard();
}

bool WebDevice::setKeyboardCooperation() {
  return keyboard_.cooperate(windowMade_);
}

// In front: the page is active.
bool WebDevice::acquireKeyboard() {
  return keyboard_.acquire(active());
}

bool WebDevice::readKeyboard(uint8_t state[256]) {
  if (!keyboard_.acquired()) return false;
  readPageKeys(state);
  if (stopping_) state[platform::kScanCodeEscape] = platform::kKeyDown;
  return true;
}

// --- sound ---

platform::WorkTurn WebDevice::workTurn() {
  return letPageAnswerDuringWork;
}

bool WebDevice::openSound() {
  if (!windowMade_ || soundOpen_) return soundOpen_;
  soundDevice = this;
  const int rate = openPageSound(kSoundBufferFrames, &WebDevice::fillSound);
  if (rate <= 0) {
    soundDevice = nullptr;
    return false;
  }
  startMixer(rate);
  soundOpen_ = true;
  return true;
}

void WebDevice::closeSound() {
  if (soundOpen_) {
    closePageSound();
    soundOpen_ = false;
  }
  if (soundDevice == this) soundDevice = nullptr;
  decoding_.clear();
  SoftDevice::closeSound();
}

size_t WebDevice::soundStartBytes() {
  return kSoundFrameBytes;
}

platform::SoundBuffer* WebDevice::createSoundBufferDecoding(
    const platform::SoundFormat& format, std::vector<uint8_t>&& pcm,
    std::unique_ptr<platform::PcmDecode> decode) {
  // The mixer keeps a block of whole stereo frames as it is, where it is.
  if (format.channels != 2 || pcm.size() % kSoundFrameBytes != 0) {
    return SoftDevice::createSoundBufferDecoding(format, std::move(pcm), std::move(decode));
  }
  decoding_.reserve();
  uint8_t* block = pcm.data();
  const size_t bytes = pcm.size();
  platform::SoundBuffer* sound = createSoundBufferFrom(format, std::move(pcm));
  if (sound) decoding_.add(sound, block, bytes, std::move(decode));
  return sound;
}

void WebDevice::releaseSoundBuffer(platform::SoundBuffer* sound) {
  decoding_.remove(sound);
  SoftDevice::releaseSoundBuffer(sound);
}

void WebDevice::decodeAhead() {
  if (decoding_.empty()) return;
  const double until = pageNow() + kDecodeAheadMs;
  decoding_.decodeAhead([until] { return pageNow() < until; });
}

bool WebDevice::playSound(platform::SoundBuffer* sound, bool loop) {
  if (!SoftDevice::playSound(sound, loop)) return false;
  followSound(sound);
  return true;
}

bool WebDevice::setSoundFrequency(platform::SoundBuffer* sound, uint32_t framesPerSecond) {
  if (!SoftDevice::setSoundFrequency(sound, framesPerSecond)) return false;
  followSound(sound);
  return true;
}

// The output moves to the rate of the sound played or given a rate last, so
// the mixer copies it as it is and the browser resamples it to the device.
// Where no audio context can be had at that rate the output stays as it was
// (and the sound is silent: this build has no resampler of its own).
void WebDevice::followSound(platform::SoundBuffer* sound) {
  const uint32_t rate = soundFrequency(sound);
  if (!soundOpen_ || rate < kMinContextRate || rate > kMaxContextRate) return;
  const auto outputRate = static_cast<int>(rate);
  if (outputRate == mixer()->outputRate()) return;
  if (movePageSound(kSoundBufferFrames, outputRate) == outputRate) {
    mixer()->setOutputRate(outputRate);
  }
}

void WebDevice::fillSound(int16_t* out, int frames) {
  soft::Mixer* mixer = soundDevice ? soundDevice->mixer() : nullptr;
  if (!mixer) return;
  soundDevice->decoding_.beforeTurn(static_cast<size_t>(frames));
  mixer->mix(out, static_cast<size_t>(frames));
}

}  // namespace web
