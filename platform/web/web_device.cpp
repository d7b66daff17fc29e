#include "platform/web/web_device.h"

#include <cstring>

#include "platform/default_device.h"
#include "platform/key_states.h"
#include "platform/sdl/keymap.h"
#include "platform/web/page_bridge.h"

namespace platform {
std::unique_ptr<Device> makeDefaultDevice() {
  return std::make_unique<web::WebDevice>();
}
}  // namespace platform

namespace web {

namespace {

constexpr double kShowRate = 60;
// Web Audio asks for sound on the page's main thread: a long buffer rides
// over a busy frame. Nothing the show plays answers a key.
constexpr int kSoundBufferFrames = 4096;
constexpr int kRequestedSoundRate = 44100;  // SDL takes the page's audio rate

bool startVideo() {
  // The pacer gives the browser its turns; SDL's own sleep after each
  // window update would add a second one.
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// The canvas takes 32-bit pixels with red in the low byte; other formats
// keep red high.
bool hasRedHigh(const SDL_Surface& surface) {
  const Uint32 format = surface.format->format;
  return format != SDL_PIXELFORMAT_BGR888 && format != SDL_PIXELFORMAT_ABGR8888;
}

}  // namespace

WebDevice::WebDevice() : pacer_(kShowRate, waitForAnimationFrame, yieldToPage) {}

WebDevice::~WebDevice() {
  closeSound();
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
  tellPage("ended");
}

// --- window ---

bool WebDevice::createWindow(platform::ActivationHandler onActivate) {
  if (!window_) {
    if (!startVideo()) return false;
    window_ = SDL_CreateWindow("", 0, 0, 800, 600, SDL_WINDOW_HIDDEN);
    if (!window_) return false;
  }
  onActivate_ = onActivate;
  return true;
}

bool WebDevice::placeWindow(const char* title, int width, int height) {
  if (!window_ || width <= 0 || height <= 0) return false;
  SDL_SetWindowTitle(window_, title);
  SDL_SetWindowSize(window_, width, height);
  return true;
}

void WebDevice::showWindowMaximised() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  windowShown_ = true;
}

void WebDevice::hideWindow() {
  if (window_) SDL_HideWindow(window_);
  windowShown_ = false;
  keyboardAcquired_ = false;
}

void WebDevice::showCursor(bool visible) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void WebDevice::pumpMessages() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // Quit requests are dropped with everything else: only Escape ends the run.
    if (event.type == SDL_WINDOWEVENT) onWindowEvent(event.window);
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
}

void WebDevice::onWindowEvent(const SDL_WindowEvent& event) {
  if (!window_ || event.windowID != SDL_GetWindowID(window_)) return;
  const bool wasActive = active();
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      break;
    case SDL_WINDOWEVENT_SHOWN:
      visible_ = true;
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      visible_ = false;
      break;
    default:
      return;
  }
  if (active() != wasActive) setActive(active());
}

void WebDevice::setActive(bool active) {
  if (!active) {
    // As an exclusive display and a foreground keyboard do: the surfaces must
    // be restored and the keyboard acquired again before they work. Keys
    // released elsewhere would otherwise stay down.
    if (exclusive_) loseSurfaces();
    keyboardAcquired_ = false;
    SDL_ResetKeyboard();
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
  exclusive_ = window_ != nullptr;
  return exclusive_;
}

void WebDevice::setNormalMode() {
  exclusive_ = false;
  modeWidth_ = modeHeight_ = 0;
}

bool WebDevice::setDisplayMode(int width, int height, int bitsPerPixel) {
  if (!window_ || !exclusive_ || bitsPerPixel != 32 || width <= 0 || height <= 0) return false;
  // The mode is the canvas's size in pixels; the page scales the canvas.
  SDL_SetWindowSize(window_, width, height);
  modeWidth_ = width;
  modeHeight_ = height;
  return true;
}

bool WebDevice::createFlippingChain() {
  if (!window_ || modeWidth_ <= 0) return false;
  const SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (!screen || screen->w != modeWidth_ || screen->h != modeHeight_) return false;
  makeFlippingChain(modeWidth_, modeHeight_, hasRedHigh(*screen));
  return true;
}

void WebDevice::present() {
  const soft::SoftSurface& shown = *front();
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (screen && screen->w == shown.width && screen->h == shown.height) {
    const auto rowBytes = static_cast<size_t>(shown.width) * sizeof(uint32_t);
    for (int row = 0; row < shown.height; ++row) {
      std::memcpy(static_cast<uint8_t*>(screen->pixels) + static_cast<size_t>(row) * screen->pitch,
                  shown.pixels.data() + static_cast<size_t>(row) * shown.width, rowBytes);
    }
    SDL_UpdateWindowSurface(window_);
  }
  pacer_.waitForTick();
}

// --- input ---

bool WebDevice::createInput() {
  inputMade_ = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  return inputMade_;
}

bool WebDevice::createKeyboard() {
  keyboardMade_ = inputMade_;
  return keyboardMade_;
}

void WebDevice::releaseKeyboard() {
  keyboardMade_ = keyboardCooperative_ = keyboardAcquired_ = false;
}

bool WebDevice::setKeyboardCooperation() {
  keyboardCooperative_ = keyboardMade_ && window_;
  return keyboardCooperative_;
}

bool WebDevice::acquireKeyboard() {
  // A foreground keyboard: only while the page is active.
  keyboardAcquired_ = keyboardCooperative_ && active();
  return keyboardAcquired_;
}

bool WebDevice::readKeyboard(uint8_t state[256]) {
  if (!keyboardAcquired_) return false;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  sdl::keyboardSnapshot(keys, count, state);
  if (stopping_) state[platform::kScanCodeEscape] = platform::kKeyDown;
  return true;
}

// --- sound ---

bool WebDevice::openSound() {
  if (!window_ || audio_) return audio_ != 0;
  // On its own: a combined init fails whole when either part is missing.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kRequestedSoundRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kSoundBufferFrames;
  wanted.callback = &WebDevice::fillAudio;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  audio_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (audio_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  startMixer(obtained.freq);
  SDL_PauseAudioDevice(audio_, 0);
  return true;
}

void WebDevice::closeSound() {
  if (audio_) {
    SDL_CloseAudioDevice(audio_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_ = 0;
  }
  SoftDevice::closeSound();
}

void SDLCALL WebDevice::fillAudio(void* device, Uint8* stream, int bytes) {
  soft::Mixer* mixer = static_cast<WebDevice*>(device)->mixer();
  const auto frames = static_cast<size_t>(bytes) / (2 * sizeof(int16_t));
  if (mixer) {
    mixer->mix(reinterpret_cast<int16_t*>(stream), frames);
  } else {
    std::memset(stream, 0, static_cast<size_t>(bytes));
  }
}

}  // namespace web
