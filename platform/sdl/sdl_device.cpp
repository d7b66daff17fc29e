#include "platform/sdl/sdl_device.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/default_device.h"
#include "platform/sdl/keymap.h"

namespace platform {
std::unique_ptr<Device> makeDefaultDevice() {
  return std::make_unique<sdl::SdlDevice>();
}
}  // namespace platform

namespace sdl {

namespace {

constexpr int kRequestedSoundRate = 48000;
// The device's buffer: about 100 ms, so the sound rides over the audio
// thread being kept waiting that long on a loaded machine (nothing the intro
// plays answers a key, so the latency costs nothing). The mixer's work for
// one such buffer is about 0.3 ms.
constexpr int kSoundBufferFrames = kRequestedSoundRate / 10;

// The icon bits of a Windows message box's flags.
constexpr int kIconMask = 0xF0;
constexpr int kIconHand = 0x10;
constexpr int kIconExclamation = 0x30;

// Whether `name` is one of the comma-separated driver names in `list`.
bool listNames(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view entry = list.substr(0, comma);
    if (entry.size() == name.size() && SDL_strncasecmp(entry.data(), name.data(), name.size()) == 0)
      return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// With no display SDL quietly falls back to a driver that shows nothing; the
// run would then be invisible instead of reporting that no screen opened.
bool invisibleDriverNotAskedFor() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return true;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return !asked || !listNames(asked, driver);
}

bool startVideo() {
  // SIGINT and SIGTERM are the device's own (end_signals.h): SDL's handlers
  // would turn them into quit events, which are dropped.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // While inactive the intro draws nothing, so its full-screen window would be
  // a frozen picture over the other windows: get it out of the way instead.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  if (invisibleDriverNotAskedFor()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

SDL_Rect desktopBounds() {
  SDL_Rect bounds{0, 0, 800, 600};
  SDL_GetDisplayBounds(0, &bounds);
  return bounds;
}

// Screen pixels keep red in the high byte unless the window's own format has
// it low; the texture then takes them without conversion.
bool windowHasRedHigh(SDL_Window* window) {
  const Uint32 format = SDL_GetWindowPixelFormat(window);
  return format != SDL_PIXELFORMAT_ABGR8888 && format != SDL_PIXELFORMAT_BGR888;
}

// Whether the renderer's OpenGL is rasterised on the CPU (Mesa without a GPU,
// as under Xvfb).
bool rendersGlOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char* cpuRasteriser : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(name, cpuRasteriser)) return true;
  }
  return false;
}

// The best renderer with vsync, except that OpenGL drawn on the CPU costs
// several times what SDL's own software renderer writing straight to the
// window does; a renderer asked for by name is kept.
SDL_Renderer* makeRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer || SDL_GetHint(SDL_HINT_RENDER_DRIVER) || !rendersGlOnCpu(renderer))
    return renderer;
  SDL_DestroyRenderer(renderer);
  // The window's pixels go to the display as they are, not through OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return renderer ? renderer : SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
}

Uint32 messageBoxKind(int flags) {
  switch (flags & kIconMask) {
    case kIconHand:
      return SDL_MESSAGEBOX_ERROR;
    case kIconExclamation:
      return SDL_MESSAGEBOX_WARNING;
    default:
      return SDL_MESSAGEBOX_INFORMATION;
  }
}

}  // namespace

SdlDevice::SdlDevice(int showRate) : pacer_(clock_, showRate) {}

SdlDevice::~SdlDevice() {
  closeSound();
  destroyRenderer();
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

// --- window ---

bool SdlDevice::createWindow(platform::ActivationHandler onActivate) {
  if (!window_) {
    if (!startVideo()) return false;
    // Placed at the desktop's origin and size from the start: without a window
    // manager a window made elsewhere stays there when it goes full screen.
    const SDL_Rect bounds = desktopBounds();
    window_ = SDL_CreateWindow("", bounds.x, bounds.y, bounds.w, bounds.h, SDL_WINDOW_HIDDEN);
    if (!window_) return false;
  }
  onActivate_ = onActivate;
  return true;
}

bool SdlDevice::placeWindow(const char* title, int, int) {
  if (!window_) return false;
  SDL_SetWindowTitle(window_, title);
  const SDL_Rect bounds = desktopBounds();
  SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  SDL_SetWindowSize(window_, bounds.w, bounds.h);
  return true;
}

void SdlDevice::showWindowMaximised() {
  if (!window_) return;
  SDL_ShowWindow(window_);
  SDL_RestoreWindow(window_);  // back from being minimised on focus loss
  SDL_RaiseWindow(window_);
  windowVisible_ = true;
}

void SdlDevice::hideWindow() {
  if (window_) SDL_HideWindow(window_);
  windowVisible_ = false;
  keyboardAcquired_ = false;
}

void SdlDevice::showCursor(bool visible) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlDevice::pumpMessages() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // Quit and close requests are dropped with everything else: only Escape
    // ends the run.
    if (event.type == SDL_WINDOWEVENT) onWindowEvent(event.window);
  }
}

void SdlDevice::onWindowEvent(const SDL_WindowEvent& event) {
  if (!window_ || !windowVisible_ || event.windowID != SDL_GetWindowID(window_)) return;
  if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
    if (onActivate_) onActivate_(true);
  } else if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    loseForeground();
    if (onActivate_) onActivate_(false);
  }
}

void SdlDevice::loseForeground() {
  // As an exclusive display and a foreground keyboard do: the surfaces must be
  // restored and the keyboard acquired again before they work.
  if (exclusive_) loseSurfaces();
  keyboardAcquired_ = false;
}

bool SdlDevice::focused() const {
  return window_ && SDL_GetKeyboardFocus() == window_;
}

int SdlDevice::messageBox(const char* title, const char* text, int flags) {
  title = title ? title : "";
  text = text ? text : "";
  endSignals_.boxShown(true);
  const int shown = SDL_ShowSimpleMessageBox(messageBoxKind(flags), title, text, nullptr);
  endSignals_.boxShown(false);
  if (shown == 0) return 1;
  // Closed by a request to end the run: the user has already decided.
  if (endRequest()) return 0;
  // No display to show it on: the text still reaches the user.
  std::fprintf(stderr, "%s: %s\n", title, text);
  return 0;
}

// --- display ---

bool SdlDevice::createDisplay() {
  if (!window_) return false;
  if (!renderer_) {
    renderer_ = makeRenderer(window_);
    if (!renderer_) return false;
  }
  return true;
}

void SdlDevice::releaseDisplay() {
  destroyRenderer();
  modeWidth_ = modeHeight_ = 0;
}

void SdlDevice::destroyRenderer() {
  destroyTexture();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

void SdlDevice::destroyTexture() {
  if (texture_) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
}

bool SdlDevice::setExclusiveMode() {
  // Full screen at the desktop's own mode: the mode is never switched, so
  // nothing is left to restore if the run ends abruptly.
  if (!window_ || SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    return false;
  exclusive_ = true;
  return true;
}

void SdlDevice::setNormalMode() {
  if (window_) SDL_SetWindowFullscreen(window_, 0);
  exclusive_ = false;
  modeWidth_ = modeHeight_ = 0;
}

bool SdlDevice::setDisplayMode(int width, int height, int bitsPerPixel) {
  if (!renderer_ || !exclusive_ || bitsPerPixel != 32 || width <= 0 || height <= 0) return false;
  // The mode becomes the renderer's logical size: scaled to the desktop with
  // its aspect kept, black bars filling the rest.
  if (SDL_RenderSetLogicalSize(renderer_, width, height) != 0) return false;
  modeWidth_ = width;
  modeHeight_ = height;
  return true;
}

bool SdlDevice::createFlippingChain() {
  if (!renderer_ || modeWidth_ <= 0) return false;
  destroyTexture();
  const bool redHigh = windowHasRedHigh(window_);
  // The 32-bit formats without alpha: the screen's top byte is unused.
  texture_ = SDL_CreateTexture(renderer_, redHigh ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_BGR888,
                               SDL_TEXTUREACCESS_STREAMING, modeWidth_, modeHeight_);
  if (!texture_) return false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  makeFlippingChain(modeWidth_, modeHeight_, redHigh);
  return true;
}

void SdlDevice::releaseFlippingChain() {
  destroyTexture();
  SoftDevice::releaseFlippingChain();
}

void SdlDevice::present() {
  // A frame a whole period late is dropped: the show keeps its time.
  if (!pacer_.waitForTick()) return;
  const soft::SoftSurface& shown = *front();
  SDL_UpdateTexture(texture_, nullptr, shown.pixels.data(),
                    shown.width * static_cast<int>(sizeof(uint32_t)));
  if (letterboxed()) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  // With vsync this waits for the first blank after the tick.
  SDL_RenderPresent(renderer_);
}

bool SdlDevice::letterboxed() const {
  // Without bars the picture covers every pixel and clearing first is wasted.
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return true;
  return int64_t{width} * modeHeight_ != int64_t{height} * modeWidth_;
}

// --- input ---

bool SdlDevice::createInput() {
  inputMade_ = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  return inputMade_;
}

bool SdlDevice::createKeyboard() {
  keyboardMade_ = inputMade_;
  return keyboardMade_;
}

void SdlDevice::releaseKeyboard() {
  keyboardMade_ = keyboardCooperative_ = keyboardAcquired_ = false;
}

bool SdlDevice::setKeyboardCooperation() {
  keyboardCooperative_ = keyboardMade_ && window_;
  return keyboardCooperative_;
}

bool SdlDevice::acquireKeyboard() {
  // A foreground keyboard: only while the window has the keyboard focus.
  keyboardAcquired_ = keyboardCooperative_ && focused();
  return keyboardAcquired_;
}

bool SdlDevice::readKeyboard(uint8_t state[256]) {
  if (!keyboardAcquired_) return false;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  keyboardSnapshot(keys, count, state);
  return true;
}

void SdlDevice::unacquireMouse() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(SDL_FALSE);
}

void SdlDevice::releaseCursorClip() {
  if (!window_) return;
  SDL_SetWindowGrab(window_, SDL_FALSE);
  SDL_SetWindowMouseRect(window_, nullptr);
}

// --- sound ---

bool SdlDevice::openSound() {
  if (!window_ || audio_) return audio_ != 0;
  // On its own: a combined init fails whole when either part is missing.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kRequestedSoundRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kSoundBufferFrames;
  wanted.callback = &SdlDevice::fillAudio;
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

void SdlDevice::closeSound() {
  if (audio_) {
    // Stops the callback before the mixer it reads goes.
    SDL_CloseAudioDevice(audio_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_ = 0;
  }
  SoftDevice::closeSound();
}

void SDLCALL SdlDevice::fillAudio(void* device, Uint8* stream, int bytes) {
  soft::Mixer* mixer = static_cast<SdlDevice*>(device)->mixer();
  const auto frames = static_cast<size_t>(bytes) / (2 * sizeof(int16_t));
  if (mixer) {
    mixer->mix(reinterpret_cast<int16_t*>(stream), frames);
  } else {
    std::memset(stream, 0, static_cast<size_t>(bytes));
  }
}

}  // namespace sdl
