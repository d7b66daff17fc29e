// The thin OS-facing interface under the runtime layer.
//
// Each back end (SDL2, headless, DirectX 7) implements these primitives; the
// runtime layer (platform/*.cpp) builds every operation the intro calls out of
// them, once for all back ends. The primitives mirror what the system offers:
// a window with activation messages, a display object with an exclusive mode
// and a flipping chain, plain surfaces with fast blits, colour fills, locks and
// a text context, a keyboard and a mouse device, a sound device with buffers,
// a message box and file reading.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Opaque objects owned by the back end that made them.
struct Surface {
  virtual ~Surface() = default;
};
struct TextContext {
  virtual ~TextContext() = default;
};
struct SoundBuffer {
  virtual ~SoundBuffer() = default;
};

// Result of a surface operation: surfaces of an exclusive display can be lost
// (the user switched away) and must then be restored before they work again.
enum class SurfaceResult { Ok, Failed, Lost };

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A locked surface's pixels: 32 bits each, `pitch` pixels from row to row.
struct PixelLock {
  uint32_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
};

// The PCM format of a sound buffer, field for field a WAVEFORMATEX.
struct SoundFormat {
  uint16_t formatTag = 1;
  uint16_t channels = 2;
  uint32_t samplesPerSecond = 0;
  uint32_t averageBytesPerSecond = 0;
  uint16_t blockAlign = 4;
  uint16_t bitsPerSample = 16;
  uint16_t extraBytes = 0;
};

// The window procedure's report of WM_ACTIVATE: true for any activation,
// false for WA_INACTIVE.
using ActivationHandler = void (*)(bool active);

class Device {
 public:
  virtual ~Device() = default;

  // Files: the whole file, opened for reading with read sharing; false when it
  // does not exist, can't be opened or its contents can't be held in memory.
  virtual bool readFile(const char* name, std::vector<uint8_t>& bytes) = 0;

  // The screen window, made hidden. Activation messages reach the handler
  // while pumpMessages runs (and inside a message box's own loop).
  virtual bool createWindow(ActivationHandler onActivate) = 0;
  virtual bool placeWindow(const char* title, int width, int height) = 0;
  virtual void showWindowMaximised() = 0;  // also disables it for input
  virtual void hideWindow() = 0;
  virtual void showCursor(bool visible) = 0;
  virtual void pumpMessages() = 0;  // every pending message; none ends the run
  // The signal that asked the program to end (SIGINT, SIGTERM or SIGHUP on
  // SDL; a test's request on headless; never on Windows), or 0. The runtime
  // turns it into the Escape that ends the run the normal way.
  virtual int endRequest() = 0;
  virtual int messageBox(const char* title, const char* text, int flags) = 0;

  // The display object and its exclusive full-screen mode.
  virtual bool createDisplay() = 0;
  virtual void releaseDisplay() = 0;
  virtual bool queryDirect3D() = 0;
  virtual bool setExclusiveMode() = 0;
  virtual void setNormalMode() = 0;
  virtual bool setDisplayMode(int width, int height, int bitsPerPixel) = 0;
  virtual bool createFlippingChain() = 0;  // primary surface with one back buffer
  virtual void releaseFlippingChain() = 0;
  virtual Surface* primarySurface() = 0;
  virtual Surface* backBuffer() = 0;
  virtual bool redInHighByte() = 0;  // of the primary surface's 32-bit pixels
  // Shows the back buffer at the first vertical blank after the show's next
  // tick (a frame a whole period late is not shown, so the show keeps time).
  virtual SurfaceResult flip() = 0;
  // Waits for the blank the next frame would be shown at, showing nothing:
  // the show's next tick on SDL and Windows (their vertical blank is only
  // known by presenting), the first blank after it on the headless display.
  virtual void waitForVerticalBlank() = 0;
  virtual void restoreAllSurfaces() = 0;

  // Off-screen plain surfaces in the screen's pixel format.
  virtual Surface* createSurface(int width, int height) = 0;
  virtual void releaseSurface(Surface* surface) = 0;
  // Copies `source` (already clipped to both surfaces) to (x, y) of `target`,
  // every pixel opaque, waiting while the blitter is busy.
  virtual SurfaceResult blitFast(Surface* target, int x, int y, Surface* sourceSurface,
                                 const Rect& source) = 0;
  virtual SurfaceResult colourFill(Surface* target, uint32_t pixel) = 0;
  virtual SurfaceResult lock(Surface* surface, PixelLock& pixels) = 0;  // waits
  virtual void unlock(Surface* surface) = 0;

  // Text on a surface, in the context's default font. drawText puts the
  // text's top-left corner at (x, y) and returns its advance in pixels.
  virtual TextContext* getTextContext(Surface* surface) = 0;
  virtual void releaseTextContext(Surface* surface, TextContext* context) = 0;
  virtual int measureText(TextContext* context, const char* text) = 0;
  virtual int drawText(TextContext* context, int x, int y, const char* text, uint8_t red,
                       uint8_t green, uint8_t blue, bool transparent) = 0;

  // The input object with the system keyboard and mouse devices.
  virtual bool createInput() = 0;
  virtual void releaseInput() = 0;
  virtual bool createKeyboard() = 0;  // with the 256-byte key-state format
  virtual void releaseKeyboard() = 0;
  virtual bool setKeyboardCooperation() = 0;  // exclusive, foreground
  virtual bool acquireKeyboard() = 0;
  virtual void unacquireKeyboard() = 0;
  virtual bool readKeyboard(uint8_t state[256]) = 0;
  virtual bool createMouse() = 0;  // with its data format set
  virtual void unacquireMouse() = 0;
  virtual void releaseMouse() = 0;
  virtual void releaseCursorClip() = 0;

  // The sound device and its buffers. The device needs the screen window.
  virtual bool openSound() = 0;
  virtual void closeSound() = 0;
  virtual SoundBuffer* createSoundBuffer(const SoundFormat& format, const uint8_t* data,
                                         uint32_t bytes) = 0;
  virtual void releaseSoundBuffer(SoundBuffer* sound) = 0;
  virtual void stopSound(SoundBuffer* sound) = 0;
  virtual void rewindSound(SoundBuffer* sound) = 0;
  virtual bool playSound(SoundBuffer* sound, bool loop) = 0;
  virtual bool setSoundFrequency(SoundBuffer* sound, uint32_t framesPerSecond) = 0;
};

}  // namespace platform
