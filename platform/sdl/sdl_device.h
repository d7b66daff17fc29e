// The SDL2 back end: a desktop-full-screen window showing the 800x600 back
// buffer scaled with its aspect kept, paced at the show's rate whatever the
// display refreshes at (each frame presented at the first vertical blank
// after its tick), the keyboard read as state snapshots, the software mixer
// feeding SDL's default audio output through a buffer of about 100 ms, and
// SIGINT, SIGTERM and SIGHUP taken as a request to end the run.
//
// Limitations, against the device contract (platform/device.h), beyond those
// of the software surfaces it stands on (platform/soft/soft_device.h):
// - The display's mode is never switched: the window covers the desktop at
//   its own mode and refresh rate, and the mode asked for is scaled into it
//   (nearest neighbour, black bars where the aspects differ).
// - There is no Direct3D: queryDirect3D answers whether the renderer exists.
// - The input object and the mouse are nominal; only SDL's keyboard state is
//   read, mapped to scan codes for the main block, the function keys and the
//   keypad (other keys read as up).
// - Losing focus minimises the window, as a full-screen picture that is no
//   longer drawn must not cover the other windows.
// - A message box needs a display (under X also a core font); without one
//   its text goes to standard error.
// - SIGINT, SIGTERM and SIGHUP are blocked in every thread and taken by one
//   of the device's own (end_signals.h); a second one ends the process at
//   once, without the release sequence.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/pacing/show_pacer.h"
#include "platform/pacing/steady_clock.h"
#include "platform/sdl/end_signals.h"
#include "platform/soft/soft_device.h"

namespace sdl {

class SdlDevice : public soft::SoftDevice {
 public:
  explicit SdlDevice(int showRate = pacing::kShowRate);
  ~SdlDevice() override;
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  // Frames per second of the show from the next frame on (1..1000).
  void setShowRate(int framesPerSecond) { pacer_.setRate(framesPerSecond); }

  bool createWindow(platform::ActivationHandler onActivate) override;
  bool placeWindow(const char* title, int width, int height) override;
  void showWindowMaximised() override;
  void hideWindow() override;
  void showCursor(bool visible) override;
  void pumpMessages() override;
  int endRequest() override { return endSignals_.pending(); }
  int messageBox(const char* title, const char* text, int flags) override;

  bool createDisplay() override;
  void releaseDisplay() override;
  bool queryDirect3D() override { return renderer_ != nullptr; }
  bool setExclusiveMode() override;
  void setNormalMode() override;
  bool setDisplayMode(int width, int height, int bitsPerPixel) override;
  bool createFlippingChain() override;
  void releaseFlippingChain() override;
  void waitForVerticalBlank() override { pacer_.waitForTick(); }

  bool createInput() override;
  void releaseInput() override { inputMade_ = false; }
  bool createKeyboard() override;
  void releaseKeyboard() override;
  bool setKeyboardCooperation() override;
  bool acquireKeyboard() override;
  void unacquireKeyboard() override { keyboardAcquired_ = false; }
  bool readKeyboard(uint8_t state[256]) override;
  bool createMouse() override { return inputMade_; }
  void unacquireMouse() override;
  void releaseMouse() override {}
  void releaseCursorClip() override;

  bool openSound() override;
  void closeSound() override;

 protected:
  void present() override;

 private:
  static void SDLCALL fillAudio(void* device, Uint8* stream, int bytes);
  void onWindowEvent(const SDL_WindowEvent& event);
  void loseForeground();
  bool focused() const;
  bool letterboxed() const;
  void destroyTexture();
  void destroyRenderer();

  // First: the signals are blocked before SDL starts any thread.
  EndSignals endSignals_;
  pacing::SteadyClock clock_;
  pacing::ShowPacer pacer_;

  platform::ActivationHandler onActivate_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;

  bool windowVisible_ = false;
  bool exclusive_ = false;
  int modeWidth_ = 0;
  int modeHeight_ = 0;
  bool inputMade_ = false;
  bool keyboardMade_ = false;
  bool keyboardCooperative_ = false;
  bool keyboardAcquired_ = false;
};

}  // namespace sdl
