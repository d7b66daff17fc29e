// The web back end: the show in a browser page, compiled with emscripten.
// It speaks to the page itself (page_bridge.h, page_input.h, page_sound.h):
// pixels go onto the canvas with putImageData, sound out through Web Audio,
// keys come from the page's DOM events.
//
// Limitations, against the desktop back ends:
// - The screen is the page's 800x600 canvas; the page scales it. No display
//   mode is switched and there is no exclusive mode to leave.
// - The frame loop blocks, so every wait suspends the program (ASYNCIFY) and
//   gives the browser its turn: each flip waits for an animation frame on
//   the show's 60 Hz grid (PagePacer), and while the page is inactive
//   (blurred or hidden) every message pump waits one tick instead, so the
//   show keeps its time, the processor rests and the page never freezes. A
//   hidden page is woken by the browser only about once a second; the show
//   catches up then (up to 10 s behind).
// - Activation follows the window's focus and blur events and the page's
//   visibility; the keyboard is read from the page's key events while the
//   page has the focus (keys of the page's own controls stay the page's).
// - Sound is the software mixer's, played by a Web Audio script processor
//   on the audio context the page hands over; browsers start it only after a
//   gesture, which the page asks for first. The build has no resampler: the
//   output moves to a new audio context at the rate of the sound played or
//   given a rate last (3000..768000 frames a second; the browser resamples to
//   the speakers), and a sound at another rate than that is silent and holds
//   its position. A tune is made once its checks have passed and its first
//   samples decoded: the rest decodes after each frame is shown, a few
//   milliseconds at a time, and before every audio turn as far as that turn
//   plays.
// - Message boxes are shown by the page over the canvas.
// - The page can ask the show to end (to restart it with other files): the
//   device then reports Escape held, so the run ends and releases everything
//   as it does when the visitor presses Escape.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/soft/polled_keyboard.h"
#include "platform/soft/soft_device.h"
#include "platform/web/decoding_sounds.h"
#include "platform/web/page_pacer.h"

namespace web {

class WebDevice : public soft::SoftDevice {
 public:
  WebDevice();
  ~WebDevice() override;
  WebDevice(const WebDevice&) = delete;
  WebDevice& operator=(const WebDevice&) = delete;

  bool createWindow(platform::ActivationHandler onActivate) override;
  bool placeWindow(const char* title, int width, int height) override;
  void showWindowMaximised() override { windowShown_ = windowMade_; }
  void hideWindow() override;
  void showCursor(bool visible) override;
  void pumpMessages() override;
  int messageBox(const char* title, const char* text, int flags) override;

  bool createDisplay() override { return windowMade_; }
  void releaseDisplay() override;
  bool queryDirect3D() override { return windowMade_; }
  bool setExclusiveMode() override;
  void setNormalMode() override;
  bool setDisplayMode(int width, int height, int bitsPerPixel) override;
  bool createFlippingChain() override;

  bool createInput() override;
  void releaseInput() override { keyboard_.releaseInput(); }
  bool createKeyboard() override;
  void releaseKeyboard() override;
  bool setKeyboardCooperation() override;
  bool acquireKeyboard() override;
  void unacquireKeyboard() override { keyboard_.unacquire(); }
  bool readKeyboard(uint8_t state[256]) override;
  bool createMouse() override { return keyboard_.inputMade(); }
  void unacquireMouse() override {}
  void releaseMouse() override {}
  void releaseCursorClip() override {}

  bool openSound() override;
  void closeSound() override;
  bool playSound(platform::SoundBuffer* sound, bool loop) override;
  bool setSoundFrequency(platform::SoundBuffer* sound, uint32_t framesPerSecond) override;
  size_t soundStartBytes() override;
  platform::SoundBuffer* createSoundBufferDecoding(
      const platform::SoundFormat& format, std::vector<uint8_t>&& pcm,
      std::unique_ptr<platform::PcmDecode> decode) override;
  void releaseSoundBuffer(platform::SoundBuffer* sound) override;

  platform::WorkTurn workTurn() override;

  // 1 once the page asked the show to end (to restart it), else 0.
  int endRequest() override;
  // Waits for the show's next tick, showing nothing (the page gets its turn).
  void waitForVerticalBlank() override;

 protected:
  void present() override;

 private:
  static void fillSound(int16_t* out, int frames);
  void followSound(platform::SoundBuffer* sound);
  // After a frame is shown: the sounds still decoding decode on for a few
  // milliseconds.
  void decodeAhead();
  void setActive(bool active);
  bool active() const { return focused_ && visible_; }

  platform::ActivationHandler onActivate_ = nullptr;
  PagePacer pacer_;
  std::vector<uint32_t> canvasPixels_;  // the shown image, opaque, as the canvas takes it

  bool windowMade_ = false;
  bool windowShown_ = false;
  bool focused_ = true;
  bool visible_ = true;
  bool exclusive_ = false;
  int modeWidth_ = 0;
  int modeHeight_ = 0;
  soft::PolledKeyboard keyboard_;
  bool soundOpen_ = false;
  bool stopping_ = false;
  DecodingSounds decoding_;
  long imagesShown_ = 0;
};

}  // namespace web
