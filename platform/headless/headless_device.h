// A device with no window, no screen and no sound card: a virtual display
// and sound card on a virtual clock that takes no real time, scripted input,
// fault injection, and read-back of every image and every sample. Tests and
// the capture tool run the unchanged intro on it.
//
// Limitations, against the device contract (platform/device.h), beyond those
// of the software surfaces it stands on (platform/soft/soft_device.h):
// - No real time passes: time moves only in flips and vertical-blank waits,
//   to the virtual display's blanks, and drawing takes none, so a frame is
//   never late. Sound is mixed as the virtual clock moves, counted from the
//   blank number, so pictures and sound never drift apart as they would on a
//   real device.
// - The only messages are those a test posts (activation, quit); a message
//   box is recorded and answered OK at once. End requests come only from a
//   test (requestEnd).
// - The mouse is nominal: made and released, never moved; the cursor is a
//   count.
// - Surfaces are lost only when a test loses them or the window leaves the
//   foreground in exclusive mode.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/key_states.h"
#include "platform/pacing/show_pacer.h"
#include "platform/pixel.h"
#include "platform/soft/soft_device.h"

namespace headless {

// Set-up steps a test can make fail.
enum class Step {
  Window,
  Display,
  Input,
  Keyboard,
  Mouse,
  Direct3D,
  Sound,
  Exclusive,
  DisplayMode,
  FlippingChain,
};

struct Options {
  int showRate = pacing::kShowRate;  // frames per second the show is paced at
  int refreshRate = 0;    // vertical blanks per second of the virtual display; 0: the show's rate
  bool redHigh = true;    // byte order of the 32-bit screen pixels
  int soundRate = 48000;  // output frames per second of the virtual sound card
};

// One composed image: the back buffer as it was when a flip showed it.
struct Image {
  int width = 0;
  int height = 0;
  const uint32_t* pixels = nullptr;
  bool redHigh = true;
  // The red, green and blue of the pixel at (x, y).
  platform::Rgb rgb(int x, int y) const;
};

struct MessageBoxShown {
  std::string title;
  std::string text;
  int flags = 0;
};

// A sound buffer the runtime made: its format and length as handed over.
struct SoundMade {
  platform::SoundFormat format;
  size_t bytes = 0;
};

class HeadlessDevice : public soft::SoftDevice {
 public:
  explicit HeadlessDevice(Options options = {});

  // --- what a test sets up ---
  void fail(Step step) { failing_.insert(step); }
  // Refuses the n-th surface asked for (numbered from 1 since the device was
  // made), as a display out of memory refuses one.
  void refuseSurface(int64_t n) { refusedSurfaces_.insert(n); }
  // While set, no text context can be had (as when the back buffer can't be
  // locked or its device context is refused).
  void refuseTextContexts(bool refuse) { refuseTextContexts_ = refuse; }
  // Called at the start of every message pump, numbered from 1: the pump of
  // the n-th FlipBuffers call is number n. Keys, activation and surface loss
  // set here are seen by that FlipBuffers and the poll after it.
  std::function<void(HeadlessDevice&, int pump)> onPump;
  // Called for every image the virtual display shows (`flip` numbered from 1)
  // and, at release, for the last image composed but never shown (shown
  // false).
  std::function<void(const Image&, int flip, bool shown)> onImage;
  // Called with every block of sound the virtual card plays (interleaved
  // stereo, soundRate frames per second): whatever the virtual clock moved on
  // by in a flip or a vertical-blank wait, so the sound keeps time whether
  // or not anything is shown. With the display at the show's rate each flip
  // brings exactly soundRate / showRate frames, the remainder carried over.
  std::function<void(const int16_t* samples, size_t frames)> onSound;

  void setKey(int scanCode, bool down) {
    keys_[static_cast<size_t>(scanCode & 255)] = down ? platform::kKeyDown : 0;
  }
  void postActivation(bool active) { messages_.push_back(active ? kActivate : kDeactivate); }
  void postQuit() { messages_.push_back(kQuit); }
  // Loses every surface, as leaving the foreground of the exclusive display does.
  void loseAllSurfaces() { loseSurfaces(); }
  // As a signal asks a real back end to end the run.
  void requestEnd(int signal) { endRequest_ = signal; }

  // --- what a test reads back ---
  const std::vector<std::string>& calls() const { return calls_; }
  const std::vector<MessageBoxShown>& messageBoxes() const { return boxes_; }
  const std::vector<SoundMade>& soundsMade() const { return soundsMade_; }
  int pumps() const { return pumps_; }
  int flips() const { return flips_; }  // images shown
  // The virtual clock: time since the device was made, and the number of the
  // display's last vertical blank (its blank n is at n / refresh seconds).
  pacing::Nanoseconds clock() const { return clock_.now_; }
  int64_t blank() const { return blank_; }
  int refreshRate() const;
  bool windowVisible() const { return windowVisible_; }
  bool cursorVisible() const { return cursorCount_ >= 0; }
  bool exclusiveMode() const { return exclusive_; }
  const Options& options() const { return options_; }

  // --- the device ---
  bool readFile(const char* name, std::vector<uint8_t>& bytes) override;
  bool createWindow(platform::ActivationHandler onActivate) override;
  bool placeWindow(const char* title, int width, int height) override;
  void showWindowMaximised() override;
  void hideWindow() override;
  void showCursor(bool visible) override;
  void pumpMessages() override;
  int endRequest() override { return endRequest_; }
  int messageBox(const char* title, const char* text, int flags) override;

  bool createDisplay() override;
  void releaseDisplay() override;
  bool queryDirect3D() override;
  bool setExclusiveMode() override;
  void setNormalMode() override;
  bool setDisplayMode(int width, int height, int bitsPerPixel) override;
  bool createFlippingChain() override;
  void releaseFlippingChain() override;
  void restoreAllSurfaces() override;
  void waitForVerticalBlank() override;

  bool createInput() override;
  void releaseInput() override;
  bool createKeyboard() override;
  void releaseKeyboard() override;
  bool setKeyboardCooperation() override;
  bool acquireKeyboard() override;
  void unacquireKeyboard() override;
  bool readKeyboard(uint8_t state[256]) override;
  bool createMouse() override;
  void unacquireMouse() override;
  void releaseMouse() override;
  void releaseCursorClip() override;

  platform::Surface* createSurface(int width, int height) override;
  platform::TextContext* getTextContext(platform::Surface* surface) override;

  bool openSound() override;
  void closeSound() override;
  // The sound calls are logged too: "playSound loop" or "playSound once",
  // "setSoundFrequency N", "stopSound", "rewindSound".
  platform::SoundBuffer* createSoundBufferFrom(const platform::SoundFormat& format,
                                               std::vector<uint8_t>&& pcm) override;
  void stopSound(platform::SoundBuffer* sound) override;
  void rewindSound(platform::SoundBuffer* sound) override;
  bool playSound(platform::SoundBuffer* sound, bool loop) override;
  bool setSoundFrequency(platform::SoundBuffer* sound, uint32_t framesPerSecond) override;

 protected:
  void present() override;

 private:
  enum Message { kActivate, kDeactivate, kQuit };

  // Virtual time: a wait moves it on at once.
  struct VirtualClock : pacing::Clock {
    pacing::Nanoseconds now() override { return now_; }
    void waitUntil(pacing::Nanoseconds instant) override { now_ = std::max(now_, instant); }
    pacing::Nanoseconds now_{};
  };

  bool step(const char* name, Step step);
  void call(const std::string& name) { calls_.push_back(name); }
  void setForeground(bool foreground);
  void moveToBlank(int64_t earliest);
  void playSoundUntilNow();
  Image imageOf(const soft::SoftSurface& surface) const;

  Options options_;
  std::set<Step> failing_;
  std::vector<std::string> calls_;
  std::vector<MessageBoxShown> boxes_;
  std::vector<SoundMade> soundsMade_;
  std::set<int64_t> refusedSurfaces_;
  int64_t surfacesAskedFor_ = 0;
  bool refuseTextContexts_ = false;
  std::deque<Message> messages_;
  platform::ActivationHandler onActivate_ = nullptr;
  std::array<uint8_t, 256> keys_{};

  bool windowMade_ = false;
  bool windowVisible_ = false;
  bool foreground_ = false;
  int cursorCount_ = 0;  // shown while not negative, as a system cursor count
  bool displayMade_ = false;
  bool exclusive_ = false;
  int modeWidth_ = 0;
  int modeHeight_ = 0;
  bool keyboardMade_ = false;
  bool keyboardCooperative_ = false;
  bool keyboardAcquired_ = false;

  VirtualClock clock_;
  pacing::ShowPacer pacer_;
  int64_t blank_ = 0;        // the display's last vertical blank
  int64_t shownBlank_ = -1;  // the blank the last image was shown at
  int endRequest_ = 0;

  int pumps_ = 0;
  int flips_ = 0;
  int64_t framesPlayed_ = 0;  // sound frames played since the device was made
  std::vector<int16_t> soundBlock_;
};

}  // namespace headless
