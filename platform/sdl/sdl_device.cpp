#include "platform/sdl/sdl_device.h"

#include <cstdio>
#include <cstring>

#include "platform/default_device.h"
#include "platform/sdl/driver_names.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/library_chatter.h"
#include "platform/sdl/presenter_choice.h"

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

// The window's first size in window mode, before the screen is opened.
constexpr int kFirstWindowWidth = 800;
constexpr int kFirstWindowHeight = 600;

// With no display SDL quietly falls back to a driver that shows nothing; the
// run would then be invisible instead of reporting that no screen opened.
bool invisibleDriverNotAskedFor() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return true;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return !asked || !listNames(asked, driver);
}

std::string environment(const char* name) {
  const char* value = SDL_getenv(name);
  return value ? value : "";
}

std::string noDisplayCause() {
  const std::string x11 = environment("DISPLAY");
  const std::string wayland = environment("WAYLAND_DISPLAY");
  if (x11.empty() && wayland.empty()) return "no X11 or Wayland display (DISPLAY is unset)";
  std::string tried;
  if (!x11.empty()) tried = "DISPLAY=" + x11;
  if (!wayland.empty()) tried += (tried.empty() ? "" : ", ") + ("WAYLAND_DISPLAY=" + wayland);
  return "no X11 or Wayland display could be opened (" + tried + ")";
}

// Screen pixels keep red in the high byte unless the window's own format has
// it low; the texture then takes them without conversion.
bool windowHasRedHigh(SDL_Window* window) {
  const Uint32 format = SDL_GetWindowPixelFormat(window);
  return format != SDL_PIXELFORMAT_ABGR8888 && format != SDL_PIXELFORMAT_BGR888;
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

SdlDevice::SdlDevice(const DeviceSettings& settings)
    : pacer_(clock_, settings.showRate), settings_(settings) {}

SdlDevice::~SdlDevice() {
  closeSound();
  presenter_.reset();
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlDevice::noteCause(const char* step) {
  cause_ = std::string(step) + ": " + SDL_GetError();
}

// --- window ---

bool SdlDevice::startVideo() {
  // SIGINT and SIGTERM are the device's own (end_signals.h): SDL's handlers
  // would turn them into quit events, which are dropped.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // While inactive the intro draws nothing, so its full-screen window would be
  // a frozen picture over the other windows: get it out of the way instead.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "1");
  quietUnreachableWaylandLibrary();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    noteCause("video");
    return false;
  }
  if (invisibleDriverNotAskedFor()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    noteCause(noDisplayCause());
    return false;
  }
  return true;
}

bool SdlDevice::makeWindow() {
  const int displays = SDL_GetNumVideoDisplays();
  if (settings_.display >= displays) {
    noteCause("--display " + std::to_string(settings_.display) + ": there is no such display (" +
              std::to_string(displays) + " found, the first is 0)");
    return false;
  }
  // Full screen: placed at the display's origin and size from the start, as
  // without a window manager a window made elsewhere stays there.
  SDL_Rect place = displayBounds();
  if (settings_.window) {
    place = {static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(settings_.display)),
             static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(settings_.display)), kFirstWindowWidth,
             kFirstWindowHeight};
  }
  window_ = SDL_CreateWindow("", place.x, place.y, place.w, place.h,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (!window_) {
    noteCause("window");
    return false;
  }
  server_ = probeDisplayServer(window_);
  return true;
}

bool SdlDevice::createWindow(platform::ActivationHandler onActivate) {
  if (!window_ && (!startVideo() || !makeWindow())) return false;
  onActivate_ = onActivate;
  return true;
}

SDL_Rect SdlDevice::displayBounds() const {
  // The display the window is on once it shows (the user may have moved it),
  // the one asked for until then.
  int display = windowVisible_ ? SDL_GetWindowDisplayIndex(window_) : settings_.display;
  SDL_Rect bounds{0, 0, kFirstWindowWidth, kFirstWindowHeight};
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) SDL_GetDisplayBounds(0, &bounds);
  return bounds;
}

bool SdlDevice::placeWindow(const char* title, int width, int height) {
  if (!window_) return false;
  SDL_SetWindowTitle(window_, title);
  if (settings_.window) {
    SDL_SetWindowSize(window_, width, height);
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(settings_.display));
    SDL_SetWindowPosition(window_, centred, centred);
  } else {
    const SDL_Rect bounds = displayBounds();
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
  }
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
  keyboard_.unacquire();
}

void SdlDevice::showCursor(bool visible) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlDevice::pumpMessages() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // A close request (the close button, Alt+F4, the desktop's) ends the run
    // as Escape does; SDL follows the window's with a quit request.
    if (event.type == SDL_QUIT) closeRequested_ = true;
    if (event.type == SDL_WINDOWEVENT) onWindowEvent(event.window);
    if (event.type == SDL_KEYDOWN) onKey(event.key);
  }
}

// Alt+Enter switches between full screen and a window; the intro itself
// reads only Escape, from the keyboard's state.
void SdlDevice::onKey(const SDL_KeyboardEvent& event) {
  const SDL_Keycode key = event.keysym.sym;
  const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
  if (enter && (event.keysym.mod & KMOD_ALT) && !event.repeat && event.windowID != 0 && window_ &&
      event.windowID == SDL_GetWindowID(window_)) {
    toggleFullScreen();
  }
}

void SdlDevice::onWindowEvent(const SDL_WindowEvent& event) {
  if (!window_ || event.windowID != SDL_GetWindowID(window_)) return;
  if (event.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
  if (!windowVisible_) return;
  if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
    if (onActivate_) onActivate_(true);
  } else if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    loseForeground();
    if (onActivate_) onActivate_(false);
  } else if (event.event == SDL_WINDOWEVENT_EXPOSED && presenter_) {
    // Uncovered: the window shows its last picture again at once, also while
    // inactive, when no flip would redraw it.
    presenter_->invalidate();
    if (front()) presenter_->show(front()->pixels.data());
  }
}

void SdlDevice::loseForeground() {
  // As an exclusive display and a foreground keyboard do: the surfaces must be
  // restored and the keyboard acquired again before they work. A window
  // keeps its surfaces.
  if (fullScreen_) loseSurfaces();
  keyboard_.unacquire();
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
  int result = 1;
  if (shown != 0) {
    result = 0;
    // No display to show it on (unless a request to end the run closed it:
    // the user has already decided): the text still reaches the user.
    if (!endRequest()) std::fprintf(stderr, "%s: %s\n", title, text);
  }
  // The box keeps the intro's own words; why the step failed comes after.
  if (!cause_.empty()) std::fprintf(stderr, "drifnox: %s\n", cause_.c_str());
  cause_.clear();
  return result;
}

// --- full screen and window ---

// Covers the window's display. A window manager is asked to make it full
// screen; without one the window is simply made the display's size, which is
// all full screen is there (SDL would otherwise wait 100 ms for a window
// manager to answer).
bool SdlDevice::enterFullScreen() {
  if (fullScreen_) return true;
  if (windowVisible_) {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  }
  const SDL_Rect bounds = displayBounds();
  SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  SDL_SetWindowSize(window_, bounds.w, bounds.h);
  if (server_.windowManager &&
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    noteCause("full screen");
    return false;
  }
  fullScreen_ = true;
  return true;
}

// Back to a window: where it was before, or the screen's size centred when
// the run began full screen.
void SdlDevice::leaveFullScreen() {
  if (!fullScreen_) return;
  if (server_.windowManager) SDL_SetWindowFullscreen(window_, 0);
  fullScreen_ = false;
  if (windowed_.w <= 0 || windowed_.h <= 0) {
    const SDL_Rect bounds = displayBounds();
    windowed_.w = modeWidth_ > 0 ? modeWidth_ : kFirstWindowWidth;
    windowed_.h = modeHeight_ > 0 ? modeHeight_ : kFirstWindowHeight;
    windowed_.x = bounds.x + (bounds.w - windowed_.w) / 2;
    windowed_.y = bounds.y + (bounds.h - windowed_.h) / 2;
  }
  SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
  SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
}

void SdlDevice::toggleFullScreen() {
  if (!exclusive_ || !windowVisible_) return;
  if (fullScreen_) {
    leaveFullScreen();
  } else {
    enterFullScreen();
  }
}

// --- display ---

bool SdlDevice::createDisplay() {
  if (!window_) return false;
  if (!presenter_) {
    presenter_ = makePresenter(window_, server_, settings_.scale);
    if (!presenter_) {
      noteCause("renderer");
      return false;
    }
  }
  return true;
}

void SdlDevice::releaseDisplay() {
  presenter_.reset();
  modeWidth_ = modeHeight_ = 0;
}

bool SdlDevice::setExclusiveMode() {
  // Full screen at the desktop's own mode: the mode is never switched, so
  // nothing is left to restore if the run ends abruptly. In window mode the
  // window is the whole screen of the intro.
  if (!window_ || (!settings_.window && !enterFullScreen())) return false;
  exclusive_ = true;
  return true;
}

void SdlDevice::setNormalMode() {
  if (window_ && fullScreen_ && server_.windowManager) SDL_SetWindowFullscreen(window_, 0);
  fullScreen_ = false;
  exclusive_ = false;
  modeWidth_ = modeHeight_ = 0;
}

bool SdlDevice::setDisplayMode(int width, int height, int bitsPerPixel) {
  if (!presenter_ || !exclusive_ || bitsPerPixel != 32 || width <= 0 || height <= 0) {
    noteCause("screen mode: " + std::to_string(width) + "x" + std::to_string(height) + " at " +
              std::to_string(bitsPerPixel) + " bits per pixel is not offered");
    return false;
  }
  // The mode is the size of the screen's buffers; the presenter scales them
  // to the window.
  modeWidth_ = width;
  modeHeight_ = height;
  return true;
}

bool SdlDevice::createFlippingChain() {
  if (!presenter_ || modeWidth_ <= 0) return false;
  const bool redHigh = windowHasRedHigh(window_);
  if (!presenter_->makePicture(modeWidth_, modeHeight_, redHigh)) {
    noteCause("screen texture");
    return false;
  }
  makeFlippingChain(modeWidth_, modeHeight_, redHigh);
  return true;
}

void SdlDevice::releaseFlippingChain() {
  if (presenter_) presenter_->releasePicture();
  SoftDevice::releaseFlippingChain();
}

void SdlDevice::present() {
  // A frame a whole period late is dropped: the show keeps its time.
  if (!pacer_.waitForTick()) return;
  // With vsync a renderer's present waits for the first blank after the tick.
  presenter_->show(front()->pixels.data());
}

// --- input ---

bool SdlDevice::createInput() {
  return keyboard_.makeInput(SDL_WasInit(SDL_INIT_VIDEO) != 0);
}

bool SdlDevice::createKeyboard() {
  return keyboard_.makeKeyboard();
}

void SdlDevice::releaseKeyboard() {
  keyboard_.releaseKeyboard();
}

bool SdlDevice::setKeyboardCooperation() {
  return keyboard_.cooperate(window_ != nullptr);
}

// In front: the window has the keyboard focus.
bool SdlDevice::acquireKeyboard() {
  return keyboard_.acquire(focused());
}

bool SdlDevice::readKeyboard(uint8_t state[256]) {
  if (!keyboard_.acquired()) return false;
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
  quietSoundLibrary();
  // On its own: a combined init fails whole when either part is missing.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    noteCause("audio");
    return false;
  }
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
    noteCause("audio");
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
