// The page around the show (platform/web/page/page.js), as the web back end
// calls it: the canvas, the page's focus and visibility, the keyboard, Web
// Audio, the page's own controls. The waits suspend the program (ASYNCIFY)
// and give the browser its turn.
#pragma once

#include <cstdint>

namespace web {

// --- turns ---

// The page's clock, in milliseconds.
double pageNow();
// Waits for the page's next animation frame and returns the time it came. A
// hidden page gets no animation frames: a timer stands in.
double waitForAnimationFrame();
// Lets the browser run its pending work, without waiting for a frame.
void yieldToPage();

// --- the canvas ---

// Whether the page gave the program a canvas.
bool hasCanvas();
void setCanvasSize(int width, int height);
// Puts width x height pixels on the canvas: 4 bytes each, red, green, blue,
// alpha, rows top first.
void putCanvas(const uint32_t* pixels, int width, int height);
void showCanvasCursor(bool visible);
void setPageTitle(const char* title);

// --- focus and keys ---

// Starts following the page's focus, visibility and keys; stopListening
// ends it (a run's listeners go with its program).
void listenToPage();
void stopListening();
// The window has the focus, as its focus and blur events say.
bool pageFocused();
// The page is not hidden behind another tab or minimised.
bool pageVisible();
// The keys held, as the runtime's 256-byte snapshot. Keys held when the
// window loses the focus are let go.
void readPageKeys(uint8_t snapshot[256]);

// --- sound ---

// Starts a Web Audio output of `frames`-frame blocks of 16-bit stereo, each
// filled by `fill` (called from the page's audio turns, between the show's
// waits), on the page's audio context; returns its rate, or 0 without one.
using SoundFill = void (*)(int16_t* out, int frames);
int openPageSound(int frames, SoundFill fill);
// Stops the output and closes the run's audio context.
void closePageSound();

// --- the page's controls ---

// Shows a message over the canvas until the visitor closes it.
void showPageMessage(const char* title, const char* text);
// Whether the page asked the running show to end (to restart it).
bool pageAskedToStop();
// Tells the page how the show goes: "ended" once the program has released
// everything.
void tellPage(const char* event);

}  // namespace web
