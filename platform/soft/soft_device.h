// The part of a device that the SDL2, web and headless back ends share: surfaces
// in CPU memory, text through the embedded font, sound through the software
// mixer, files through the C library. Window, display, input and the sound
// output itself are the back end's own.
//
// Limitations, against the device contract (platform/device.h):
// - No blitter: copies and fills run on the CPU at once, so nothing ever
//   waits for one, and unlock has no effect.
// - A surface holds at most 2^28 pixels; a larger one is refused.
// - Every surface is tracked and lost together (loseSurfaces), the flipping
//   chain and the off-screen ones; restoring keeps their pixels, where a
//   DirectDraw display gives the memory back without them.
// - Text: one embedded font, monochrome, the same for every context; an
//   opaque background is white.
// - Sound: 16-bit PCM of one or two channels only; a rate is clamped to
//   100..1000000 sound frames a second.
// - Files: regular files only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/device.h"
#include "platform/soft/mixer.h"

namespace soft {

struct SoftSurface : platform::Surface {
  SoftSurface(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  int width;
  int height;
  std::vector<uint32_t> pixels;  // rows top first, `width` pixels apart
  bool lost = false;             // until the surfaces are restored
};

class SoftDevice : public platform::Device {
 public:
  SoftDevice();
  ~SoftDevice() override;

  bool readFile(const char* name, std::vector<uint8_t>& bytes) override;

  platform::Surface* primarySurface() override { return front_.get(); }
  platform::Surface* backBuffer() override { return back_.get(); }
  bool redInHighByte() override { return redHigh_; }
  void releaseFlippingChain() override;
  platform::SurfaceResult flip() override;
  void restoreAllSurfaces() override;

  platform::Surface* createSurface(int width, int height) override;
  void releaseSurface(platform::Surface* surface) override;
  platform::SurfaceResult blitFast(platform::Surface* target, int x, int y,
                                   platform::Surface* sourceSurface,
                                   const platform::Rect& source) override;
  platform::SurfaceResult colourFill(platform::Surface* target, uint32_t pixel) override;
  platform::SurfaceResult lock(platform::Surface* surface, platform::PixelLock& pixels) override;
  void unlock(platform::Surface* surface) override;

  platform::TextContext* getTextContext(platform::Surface* surface) override;
  void releaseTextContext(platform::Surface* surface, platform::TextContext* context) override;
  int measureText(platform::TextContext* context, const char* text) override;
  int drawText(platform::TextContext* context, int x, int y, const char* text, uint8_t red,
               uint8_t green, uint8_t blue, bool transparent) override;

  void closeSound() override { mixer_.reset(); }
  platform::SoundBuffer* createSoundBuffer(const platform::SoundFormat& format, const uint8_t* data,
                                           uint32_t bytes) override;
  platform::SoundBuffer* createSoundBufferFrom(const platform::SoundFormat& format,
                                               std::vector<uint8_t>&& pcm) override;
  void releaseSoundBuffer(platform::SoundBuffer* sound) override;
  void stopSound(platform::SoundBuffer* sound) override;
  void rewindSound(platform::SoundBuffer* sound) override;
  bool playSound(platform::SoundBuffer* sound, bool loop) override;
  bool setSoundFrequency(platform::SoundBuffer* sound, uint32_t framesPerSecond) override;

  // The surface currently shown, for the back end's presentation, and the
  // back buffer with every pixel it holds written.
  const SoftSurface* front() const { return front_.get(); }
  const SoftSurface* back() {
    settleFill();
    return back_.get();
  }

 protected:
  // Makes the primary surface and its back buffer, width x height, black.
  void makeFlippingChain(int width, int height, bool redHigh);
  // An exclusive display loses every surface it has when the user switches
  // away, the flipping chain and every off-screen surface alike; each reports
  // Lost until restoreAllSurfaces. Surfaces made afterwards are fine.
  void loseSurfaces();
  // Called by flip after the buffers changed places: show front() at the
  // first vertical blank after the show's next tick (or skip it when it is a
  // whole period late).
  virtual void present() = 0;

  Mixer* mixer() { return mixer_.get(); }
  // The frames per second a sound plays at (0 without the mixer).
  uint32_t soundFrequency(platform::SoundBuffer* sound);
  void startMixer(int outputRate) { mixer_ = std::make_unique<Mixer>(outputRate); }

 private:
  // A fill of the whole back buffer is written lazily: for each row the
  // spans blits wrote into since the fill are noted (up to two; a row with
  // more is filled outside those two at once), and the rows are filled
  // outside their spans once anything else reads, draws on, locks or shows
  // the buffer. A frame's strips then write their pixels once instead of over
  // a fill that wrote them too, also where two strips share a row; what the
  // buffer holds is the same.
  struct Span {
    int begin = 0;
    int end = 0;  // one past the last column
  };
  struct RowCover {
    bool filled = false;  // the row holds the fill outside what blits wrote after it
    uint8_t count = 0;    // how many of `spans` blits wrote into, in column order
    Span spans[2];        // apart and not touching
  };
  void coverRows(int x, int y, int width, int height);
  void coverSpan(int row, Span span);
  void fillRowOutsideCover(int row);
  void settleFill();

  std::unique_ptr<SoftSurface> front_;
  std::unique_ptr<SoftSurface> back_;
  bool fillPending_ = false;         // the back buffer's last fill is not all written
  uint32_t fillPixel_ = 0;           // its pixel value
  std::vector<RowCover> rows_;       // for each back-buffer row, what blits covered since it
  std::set<SoftSurface*> surfaces_;  // every live surface: the chain and the off-screen ones
  bool redHigh_ = true;
  std::unique_ptr<Mixer> mixer_;
};

}  // namespace soft
