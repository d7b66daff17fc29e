// The device: the thin OS-facing interface under the runtime layer.
//
// The runtime layer (platform/*.cpp) builds every operation the intro calls
// out of these primitives, once for all back ends; each back end implements
// them (platform/dx7, platform/sdl, platform/web, platform/headless, and
// platform/null, the smallest one and the guide for a new port;
// platform/soft holds what all but dx7 share, platform/pacing the show's
// clock). The primitives are shaped after what Win32 and DirectX 7 offer, so
// on Windows each is about one system call; the other back ends give each the
// same meaning, or, where they have nothing like it, make it succeed without
// effect (marked "no effect" below). A back end's own header opens with what
// it cannot do.
//
// Words used here and in the runtime layer:
//   picture frame (frame)  one composed image: what one iteration draws into
//                          the back buffer and the next flip shows. The show
//                          counts its durations in frames.
//   iteration              one pass of the frame loop: flip, keyboard
//                          snapshot, compose, test for Escape. It composes
//                          one frame.
//   flip                   the back buffer and the front (primary) surface
//                          change places at a vertical blank, showing the
//                          frame.
//   tick                   the instant a frame is due: the show runs at 60
//                          frames a second (platform/pacing), whatever the
//                          display refreshes at; every iteration takes one,
//                          whether its flip shows a frame or not.
//   vertical blank         the start of a display refresh: the real one where
//                          the display gives it, else an emulated one on a
//                          clock, or on the headless device a virtual one
//                          that takes no time.
//   pump                   handling every pending window message; activation
//                          reaches the runtime only during a pump (and inside
//                          a message box's own loop).
//   active, foreground     the screen window is the one the user works in.
//                          Leaving it loses an exclusive display's surfaces
//                          and unacquires a foreground keyboard.
//   lost                   a surface whose memory the display took back; it
//                          reports Lost until restoreAllSurfaces.
//   sound frame            one 16-bit sample for each of two channels, four
//                          bytes, left first. Sound rates are sound frames per
//                          second (the tune plays 11025 a second); a picture
//                          frame has nothing to do with them.
//   surface                a rectangle of 32-bit pixels in the screen's format
//                          (platform/pixel.h).
#pragma once

#include <cstddef>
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
// Called between small steps of a long decode; see Device::workTurn.
using WorkTurn = void (*)();

// The PCM of a sound still decoding as it plays; see
// Device::createSoundBufferDecoding.
class PcmDecode {
 public:
  virtual ~PcmDecode() = default;
  // Decodes on into `block`, the sound's block wherever it is now, until its
  // first `bytes` hold their final samples; true once all of them do. It
  // hands no turn over: the caller bounds the work by what it asks for.
  virtual bool decodeUpTo(uint8_t* block, size_t bytes) = 0;
};

// No picture or tune the intro can use comes in a larger file. A picture's
// file is smaller than the 240 MiB the picture budget lets its decoded pixels
// take (a JPEG holds well under 4 bytes a pixel); 240 MiB of Vorbis is over
// an hour of stereo sound at the encoder's highest quality, and the decoded
// sound is capped anyway. Reading such a file whole would only cost time and
// memory before the decoder refuses it.
constexpr uint64_t kMaxMediaFileBytes = uint64_t{240} << 20;

// In the notes below, "dx7:", "sdl:", "web:" and "headless:" say what a
// method does on that back end where it is more than its one-line meaning.
// The headless device also logs its set-up, release and sound calls
// (HeadlessDevice::calls), and a test can make each set-up step fail
// (headless::Step) and refuse a surface or text contexts.
class Device {
 public:
  virtual ~Device() = default;

  // --- Window: the one screen window, its messages, the cursor, the message
  // box.

  // The screen window, made hidden; `onActivate` hears its activations.
  //   dx7: a WS_POPUP window of its own class with a black background.
  //   sdl: starts SDL's video (refusing its invisible offscreen and dummy
  //        drivers unless asked for) and makes the window hidden at the
  //        desktop's origin and size.
  //   web: the window is the page's canvas; its focus and visibility are
  //        followed from then on.
  virtual bool createWindow(ActivationHandler onActivate) = 0;
  // Gives the window its title and places it at (0, 0), width x height.
  //   sdl: the window keeps the desktop's size; the mode becomes its logical
  //        size instead (setDisplayMode).
  //   web: sets the page's title; setDisplayMode sizes the canvas, the page
  //        scales it.
  virtual bool placeWindow(const char* title, int width, int height) = 0;
  // Shows the window maximised and in front, and disables it for mouse and
  // keyboard messages (input comes from the input devices).
  //   sdl: also brings it back from being minimised when focus was lost.
  //   headless: the window becomes the foreground window.
  virtual void showWindowMaximised() = 0;
  virtual void hideWindow() = 0;  // hidden, not destroyed
  // One step of the system's cursor count: shown while it is not negative.
  //   sdl: shown or hidden outright.
  virtual void showCursor(bool visible) = 0;
  // The pump: handles every pending message. Activation changes reach the
  // handler here; no message, a quit or close request included, ends the run.
  //   sdl: window focus events are the activations; every other event is
  //        dropped.
  //   web: the window's focus and blur events and the page's visibility are
  //        the activations; while inactive the frame loop's wait for a
  //        blank (waitForVerticalBlank) gives the page its turn.
  //   headless: runs the test's onPump script, then delivers the posted
  //        activations (only while the window is shown) and drops quits.
  virtual void pumpMessages() = 0;
  // Non-zero once the program is asked to end. The runtime reads it as
  // Escape held down, so the run ends the normal way.
  //   dx7: always 0 (a GUI program gets no console signals).
  //   sdl: SIGINT, SIGTERM or SIGHUP (its number: main then exits with 128 +
  //        it), taken by a thread of its own; else SdlDevice::kClosed once
  //        the window was asked to close (main exits with 0).
  //   web: 1 once the page asked the show to end (to restart it).
  //   headless: what the test asked for (requestEnd).
  virtual int endRequest() = 0;
  // A modal message box; returns its result (1 for OK).
  //   sdl: SDL's simple message box; with no display to show it on, the text
  //        goes to standard error as "TITLE: TEXT" and the result is 0. An end
  //        request (endRequest) closes the box; the result is then 0.
  //   web: the page shows it over the canvas until the visitor presses OK.
  //   headless: recorded for the test (messageBoxes), answered with OK.
  virtual int messageBox(const char* title, const char* text, int flags) = 0;

  // --- Display: the display object, its exclusive full-screen mode and the
  // flipping chain.

  // The display object (DirectDraw 7).
  //   sdl: the renderer with vsync (SDL's software renderer where OpenGL
  //        would be rasterised on the CPU).
  //   web: nothing to make beyond the canvas.
  virtual bool createDisplay() = 0;
  virtual void releaseDisplay() = 0;  // the desktop gets its own mode back
  // Whether the display object offers Direct3D 7. Nothing is ever drawn in
  // 3D; the answer only decides a start-up check.
  //   sdl: true once the renderer exists.  web: true once the canvas does.
  //   headless: true unless failed.
  virtual bool queryDirect3D() = 0;
  // Exclusive full screen on the screen window; setNormalMode leaves it.
  //   sdl: desktop full screen: the desktop's mode is never switched.
  //   web: nominal; the canvas is the page's own.
  virtual bool setExclusiveMode() = 0;
  virtual void setNormalMode() = 0;
  // The display mode, at the display's default refresh rate.
  //   sdl: only 32 bits per pixel; the mode becomes the renderer's logical
  //        size, scaled to the desktop with its aspect kept, black bars
  //        around.
  //   web: only 32 bits per pixel; the canvas's size in pixels.
  //   headless: only 32 bits per pixel, and only in exclusive mode.
  virtual bool setDisplayMode(int width, int height, int bitsPerPixel) = 0;
  // The primary surface with one back buffer, both of the mode's size.
  //   sdl: also the streaming texture the front surface is shown through.
  virtual bool createFlippingChain() = 0;
  virtual void releaseFlippingChain() = 0;
  virtual Surface* primarySurface() = 0;
  virtual Surface* backBuffer() = 0;
  // Whether the primary surface's 32-bit pixels keep red in bits 16-23
  // (platform/pixel.h).
  //   sdl: from the window's pixel format.  headless: Options::redHigh.
  virtual bool redInHighByte() = 0;
  // The flip: shows the back buffer at the first vertical blank after the
  // show's next tick (platform/pacing), waiting for the tick; a frame a whole
  // period late is not shown, so the show keeps 60 frames a second whatever
  // the display refreshes at. Lost when the chain's surfaces were lost.
  //   dx7: Flip(DDFLIP_WAIT) at the tick; the blank follows on its own.
  //        Where DirectDraw knows no blank (its wait for one returns at
  //        once, as under Wine) the flip is asked not to wait for one.
  //   sdl: presents the new front surface through the texture at the tick,
  //        with vsync.
  //   web: puts it on the canvas (putImageData) at the first animation
  //        frame from the tick on, yielding to the page while it waits.
  //   headless: no real time passes; the virtual clock moves to the first
  //        blank after the tick that no image took yet, the image goes to
  //        onImage, and the sound up to that blank to onSound.
  virtual SurfaceResult flip() = 0;
  // Waits one vertical blank, showing nothing: the blank the next frame
  // would be shown at. The frame loop's pace while nothing is shown.
  //   dx7, sdl: the show's next tick (their blank is only known by showing).
  //   web: the show's next tick, yielding to the page.
  //   headless: the first blank after the tick; its sound goes to onSound.
  virtual void waitForVerticalBlank() = 0;
  // Gives every lost surface its memory back.
  //   dx7: RestoreAllSurfaces; the pixels are not restored.
  //   sdl, web, headless: the pixels are kept.
  virtual void restoreAllSurfaces() = 0;

  // --- Surfaces: off-screen plain surfaces in the screen's pixel format,
  // copies between surfaces, fills, locks and text.

  // Null when it can't be made. A surface made after a loss works at once.
  //   sdl, web, headless: at most 2^28 pixels.
  virtual Surface* createSurface(int width, int height) = 0;
  virtual void releaseSurface(Surface* surface) = 0;
  // Copies `source` (already clipped to both surfaces) to (x, y) of `target`,
  // every pixel opaque, waiting while the blitter is busy. Like a hardware
  // fast blit it never clips: a rectangle past either surface's edge fails.
  //   dx7: BltFast, except onto the back buffer: there the processor copies
  //        the rows from a copy of the sprite's pixels into the back buffer,
  //        locked until anything else uses it.
  virtual SurfaceResult blitFast(Surface* target, int x, int y, Surface* sourceSurface,
                                 const Rect& source) = 0;
  // Fills the whole surface with one raw pixel value.
  virtual SurfaceResult colourFill(Surface* target, uint32_t pixel) = 0;
  // The surface's pixels until unlock, waiting while the blitter is busy.
  //   sdl, web, headless: CPU memory; unlock has no effect.
  virtual SurfaceResult lock(Surface* surface, PixelLock& pixels) = 0;
  virtual void unlock(Surface* surface) = 0;

  // A text context on a surface (a GDI device context), in the context's
  // default font; null when none can be had (a lost surface, for one).
  //   dx7: GDI's stock system font, alignment that draws at and advances the
  //        current position.
  //   sdl, web, headless: the embedded caption font (platform/soft/font.h).
  virtual TextContext* getTextContext(Surface* surface) = 0;
  virtual void releaseTextContext(Surface* surface, TextContext* context) = 0;
  // Width in pixels of the whole text.
  virtual int measureText(TextContext* context, const char* text) = 0;
  // Draws the text with its top-left corner at (x, y) in the colour, on a
  // transparent background or else an opaque one, clipped to the surface;
  // returns its advance in pixels.
  //   sdl, web, headless: the opaque background is white.
  virtual int drawText(TextContext* context, int x, int y, const char* text, uint8_t red,
                       uint8_t green, uint8_t blue, bool transparent) = 0;

  // --- Input: the input object with the system keyboard and mouse devices.
  // Key states are indexed by DirectInput scan code, bit 7 set while down.

  // The input object (DirectInput 7).
  //   sdl: needs SDL's video started; no other effect.  web: needs the
  //        canvas.
  virtual bool createInput() = 0;
  virtual void releaseInput() = 0;  // sdl, web: no effect
  // The system keyboard with the 256-byte key-state format.
  virtual bool createKeyboard() = 0;
  virtual void releaseKeyboard() = 0;
  // Exclusive, foreground cooperation on the screen window: the keyboard can
  // be acquired only while the window is in front, and is unacquired when it
  // leaves.
  virtual bool setKeyboardCooperation() = 0;
  virtual bool acquireKeyboard() = 0;
  virtual void unacquireKeyboard() = 0;
  // The state of every key now; false while the keyboard is not acquired.
  //   sdl: SDL's key states mapped to scan codes (platform/sdl/keymap.h).
  //   web: the page's key events by their DOM key codes, mapped to scan
  //        codes (platform/web/page_bridge.cpp).
  //   headless: the keys the test set (setKey).
  virtual bool readKeyboard(uint8_t state[256]) = 0;
  // The system mouse with its data format set. The intro never reads it.
  //   sdl, web: no effect beyond needing the input object.
  virtual bool createMouse() = 0;
  virtual void unacquireMouse() = 0;  // sdl: leaves relative mouse mode; web: no effect
  virtual void releaseMouse() = 0;    // sdl, web: no effect
  // Lets the cursor leave any rectangle it was confined to.
  //   sdl: releases the window's mouse grab and confinement.  web: no effect.
  virtual void releaseCursorClip() = 0;

  // --- Sound: the sound device and its buffers. A buffer holds a whole sound
  // and plays on by itself, whatever window is in front.

  // Opens the default sound device; needs the screen window.
  //   dx7: DirectSound at priority level, with its primary buffer.
  //   sdl: SDL's audio, on its own, at 48000 sound frames a second (or what
  //        the device gives), fed by the software mixer on SDL's thread.
  //   web: a Web Audio script processor at the page's rate, fed by the mixer;
  //        playSound and setSoundFrequency move it to a new audio context at
  //        the sound's rate (3000..768000), so the mixer copies and the
  //        browser resamples.
  //   headless: a virtual card at Options::soundRate, heard through onSound.
  virtual bool openSound() = 0;
  virtual void closeSound() = 0;
  // A stopped buffer at its first sound frame holding a copy of the PCM.
  //   dx7: a secondary buffer with frequency, pan and volume control, global
  //        focus.
  //   sdl, web, headless: a voice of the software mixer (16-bit, one or two
  //        channels).
  virtual SoundBuffer* createSoundBuffer(const SoundFormat& format, const uint8_t* data,
                                         uint32_t bytes) = 0;
  // As createSoundBuffer, handing the PCM block over: a back end that plays
  // from CPU memory keeps this very block instead of a copy. `pcm` is empty
  // afterwards, whatever the result. Null when memory can't be had.
  //   dx7: copies it into the secondary buffer (this default).
  //   sdl, web, headless: the mixer's voice keeps the block of a stereo format.
  virtual SoundBuffer* createSoundBufferFrom(const SoundFormat& format,
                                             std::vector<uint8_t>&& pcm) {
    SoundBuffer* sound = nullptr;
    if (pcm.size() <= UINT32_MAX) {
      sound = createSoundBuffer(format, pcm.data(), static_cast<uint32_t>(pcm.size()));
    }
    pcm = {};
    return sound;
  }
  // How many bytes of a sound's PCM are decoded before the sound is made
  // with createSoundBufferDecoding; 0, the default, has every sound decoded
  // whole first and made with createSoundBufferFrom.
  //   web: one sound frame, the least (the checks and what refuses a tune
  //        come first), so the screen opens without waiting for the rest.
  virtual size_t soundStartBytes() { return 0; }
  // As createSoundBufferFrom, for a block at its final length whose first
  // soundStartBytes() hold their samples and the rest zeros, which `decode`
  // fills in.
  //   web: the mixer's voice keeps the very block; the rest decodes a piece
  //        at a time after each frame is shown, and before every audio turn
  //        as far as that turn plays, so what plays is what the whole decode
  //        gives.
  //   others: decodes the rest first (this default).
  virtual SoundBuffer* createSoundBufferDecoding(const SoundFormat& format,
                                                 std::vector<uint8_t>&& pcm,
                                                 std::unique_ptr<PcmDecode> decode) {
    decode->decodeUpTo(pcm.data(), pcm.size());
    return createSoundBufferFrom(format, std::move(pcm));
  }
  virtual void releaseSoundBuffer(SoundBuffer* sound) = 0;
  virtual void stopSound(SoundBuffer* sound) = 0;    // keeps its position
  virtual void rewindSound(SoundBuffer* sound) = 0;  // to the first sound frame
  // Plays from the position; a looping buffer wraps to its first sound frame
  // without a gap.
  virtual bool playSound(SoundBuffer* sound, bool loop) = 0;
  // From now on the buffer plays this many sound frames a second, whatever
  // its format says; speed and pitch change together.
  //   sdl, headless: the mixer resamples to the output rate.
  //   web: the output follows the buffer's rate (openSound); with another
  //        buffer playing at another rate, or at a rate no audio context takes,
  //        a buffer is silent and holds its position (there is no resampler).
  virtual bool setSoundFrequency(SoundBuffer* sound, uint32_t framesPerSecond) = 0;

  // --- Files.

  // The whole file, opened for reading with read sharing; false when it does
  // not exist, can't be opened, is not a regular file (a FIFO, a folder, a
  // device: refused without waiting on it), is larger than
  // kMaxMediaFileBytes (refused from its size, before anything is read) or
  // its contents can't be held in memory.
  //   dx7: disk files only (GetFileType).
  //   sdl, web, headless: opened without blocking, then checked with fstat;
  //        on the web in emscripten's file system, which holds what the page
  //        fetched or the visitor chose.
  virtual bool readFile(const char* name, std::vector<uint8_t>& bytes) = 0;

  // What the decoders call between small steps of their work, or null.
  //   web: the program shares its thread with the page, which gets its turn
  //        whenever 16 ms of work have passed since its last one.
  virtual WorkTurn workTurn() { return nullptr; }
};

}  // namespace platform
