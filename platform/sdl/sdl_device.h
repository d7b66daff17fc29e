// The SDL2 back end: a desktop-full-screen window (or, by the player's
// choice, an ordinary one; Alt+Enter switches) showing the 800x600 back
// buffer scaled with its aspect kept, paced at the show's rate whatever the
// display refreshes at (each frame presented at the first vertical blank
// after its tick), the keyboard read as state snapshots, the software mixer
// feeding SDL's default audio output through a buffer of about 100 ms, and
// SIGINT, SIGTERM, SIGHUP and a request to close the window (its close
// button, Alt+F4, the desktop's) taken as a request to end the run. A failed
// set-up step leaves its cause, which follows the message box's text on
// standard error.
//
// Limitations, against the device contract (platform/device.h), beyond those
// of the software surfaces it stands on (platform/soft/soft_device.h):
// - The display's mode is never switched: the window covers the desktop at
//   its own mode and refresh rate, and the mode asked for is scaled into it
//   by the player's rule (sharp, nearest or integer; black bars where the
//   aspects differ).
// - There is no Direct3D: queryDirect3D answers whether the screen can be
//   presented (an SDL renderer, or the window's own pixels scaled on the CPU).
// - The input object and the mouse are nominal; only SDL's keyboard state is
//   read, mapped to scan codes for the main block, the function keys and the
//   keypad (other keys read as up).
// - Losing focus in full screen minimises the window, as a full-screen
//   picture that is no longer drawn must not cover the other windows, and
//   loses the surfaces; a window (--window) keeps them.
// - A message box needs a display (under X also a core font); without one
//   its text goes to standard error.
// - SIGINT, SIGTERM and SIGHUP are blocked in every thread and taken by one
//   of the device's own (end_signals.h); a second one ends the process at
//   once, without the release sequence.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/pacing/show_pacer.h"
#include "platform/pacing/steady_clock.h"
#include "platform/sdl/device_settings.h"
#include "platform/sdl/display_server.h"
#include "platform/sdl/end_signals.h"
#include "platform/sdl/presenter.h"
#include "platform/soft/polled_keyboard.h"
#include "platform/soft/soft_device.h"

namespace sdl {

class SdlDevice : public soft::SoftDevice {
 public:
  explicit SdlDevice(const DeviceSettings& settings = {});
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
  // A signal's number, else kClosed once the window was asked to close.
  int endRequest() override {
    const int signal = endSignals_.pending();
    return signal != 0 ? signal : closeRequested_ ? kClosed : 0;
  }
  static constexpr int kClosed = -1;
  // The signal that ended the run, or 0.
  int endSignal() const { return endSignals_.pending(); }
  int messageBox(const char* title, const char* text, int flags) override;

  bool createDisplay() override;
  void releaseDisplay() override;
  bool queryDirect3D() override { return presenter_ != nullptr; }
  bool setExclusiveMode() override;
  void setNormalMode() override;
  bool setDisplayMode(int width, int height, int bitsPerPixel) override;
  bool createFlippingChain() override;
  void releaseFlippingChain() override;
  void waitForVerticalBlank() override { pacer_.waitForTick(); }

  bool createInput() override;
  void releaseInput() override { keyboard_.releaseInput(); }
  bool createKeyboard() override;
  void releaseKeyboard() override;
  bool setKeyboardCooperation() override;
  bool acquireKeyboard() override;
  void unacquireKeyboard() override { keyboard_.unacquire(); }
  bool readKeyboard(uint8_t state[256]) override;
  bool createMouse() override { return keyboard_.inputMade(); }
  void unacquireMouse() override;
  void releaseMouse() override {}
  void releaseCursorClip() override;

  bool openSound() override;
  void closeSound() override;

 protected:
  void present() override;

 private:
  static void SDLCALL fillAudio(void* device, Uint8* stream, int bytes);
  bool startVideo();
  bool makeWindow();
  void onKey(const SDL_KeyboardEvent& event);
  void onWindowEvent(const SDL_WindowEvent& event);
  void loseForeground();
  bool focused() const;
  SDL_Rect displayBounds() const;
  bool enterFullScreen();
  void leaveFullScreen();
  void toggleFullScreen();
  // Keeps why a set-up step failed: the step and SDL's own error.
  void noteCause(const char* step);
  void noteCause(const std::string& cause) { cause_ = cause; }

  // First: the signals are blocked before SDL starts any thread.
  EndSignals endSignals_;
  pacing::SteadyClock clock_;
  pacing::ShowPacer pacer_;

  DeviceSettings settings_;
  DisplayServer server_;
  platform::ActivationHandler onActivate_ = nullptr;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;  // how the screen reaches the window
  SDL_AudioDeviceID audio_ = 0;
  std::string cause_;

  bool closeRequested_ = false;
  bool windowVisible_ = false;
  bool exclusive_ = false;         // the screen is open, in a window or full screen
  bool fullScreen_ = false;        // covering its display
  SDL_Rect windowed_{0, 0, 0, 0};  // the window's place before it went full screen
  int modeWidth_ = 0;
  int modeHeight_ = 0;
  soft::PolledKeyboard keyboard_;
};

}  // namespace sdl
