// The null back end: the smallest device that runs the whole show, and the
// porting guide for a new back end. It shows nothing, hears nothing and reads
// no keyboard, yet every set-up step succeeds, the show runs at its 60
// frames a second and the runtime's every path is taken, so a port can start
// from this file and replace one group of methods at a time (window, display,
// input, sound) with the platform's own.
//
// What a port takes over, group by group, against the contract
// (platform/device.h):
// - From soft::SoftDevice: surfaces in CPU memory, blits, fills and locks,
//   text through the embedded font, the software mixer's voices, files.
//   A platform with its own blitter or sound buffers overrides those too.
// - Window: createWindow keeps the activation handler; the platform's window
//   messages reach it only from pumpMessages, never from another thread.
// - Display: setDisplayMode notes the mode, createFlippingChain makes the two
//   surfaces; present() is where a port copies front() to the screen.
// - Pacing: present() and waitForVerticalBlank() wait on the shared show
//   clock (platform/pacing); a port with a real vertical blank waits for the
//   tick, then for the blank.
// - Input: readKeyboard fills the 256 key states (platform/key_states.h).
//
// Limitations: no picture, no sound output (the mixer's voices play to
// nobody), no keyboard; a message box goes to standard error. Options let a
// program end the show: Escape is held down from a chosen frame on.
#pragma once

#include <cstdint>

#include "platform/pacing/show_pacer.h"
#include "platform/pacing/steady_clock.h"
#include "platform/soft/soft_device.h"

namespace null_device {

struct Options {
  int framesPerSecond = pacing::kShowRate;
  // Escape is down from this many shown or skipped frames on; 0: never.
  int64_t escapeAfterFrames = 0;
};

class NullDevice : public soft::SoftDevice {
 public:
  explicit NullDevice(Options options = {});

  // Window.
  bool createWindow(platform::ActivationHandler onActivate) override;
  bool placeWindow(const char*, int, int) override { return true; }
  void showWindowMaximised() override { activationPending_ = true; }
  void hideWindow() override {}
  void showCursor(bool) override {}
  void pumpMessages() override;
  int endRequest() override { return 0; }
  int messageBox(const char* title, const char* text, int flags) override;

  // Display.
  bool createDisplay() override { return true; }
  void releaseDisplay() override {}
  bool queryDirect3D() override { return true; }
  bool setExclusiveMode() override { return true; }
  void setNormalMode() override {}
  bool setDisplayMode(int width, int height, int bitsPerPixel) override;
  bool createFlippingChain() override;
  void waitForVerticalBlank() override;

  // Input.
  bool createInput() override { return true; }
  void releaseInput() override {}
  bool createKeyboard() override { return true; }
  void releaseKeyboard() override {}
  bool setKeyboardCooperation() override { return true; }
  bool acquireKeyboard() override { return true; }
  void unacquireKeyboard() override {}
  bool readKeyboard(uint8_t state[256]) override;
  bool createMouse() override { return true; }
  void unacquireMouse() override {}
  void releaseMouse() override {}
  void releaseCursorClip() override {}

  // Sound: the mixer's voices play on, heard by nobody.
  bool openSound() override;

  // Frames the show's clock has taken so far, shown or skipped.
  int64_t frames() const { return frames_; }

 protected:
  void present() override;

 private:
  Options options_;
  pacing::SteadyClock clock_;
  pacing::ShowPacer pacer_;
  platform::ActivationHandler onActivate_ = nullptr;
  bool activationPending_ = false;
  int modeWidth_ = 0;
  int modeHeight_ = 0;
  int64_t frames_ = 0;
};

}  // namespace null_device
