// The page around the show (platform/web/page/page.js), as the web back end
// calls it: its turns, the canvas, the page's own controls (its focus and
// keys: page_input.h; Web Audio: page_sound.h). The waits suspend the program
// (ASYNCIFY) and give the browser its turn. What a run sets up on the page
// hangs from the run's own module object (page.js makes one for every run)
// and goes with it.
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

// --- the page's controls ---

// Shows a message over the canvas until the visitor closes it.
void showPageMessage(const char* title, const char* text);
// Whether the page asked the running show to end (to restart it).
bool pageAskedToStop();
// Tells the page how the show goes: "ended" once the program has released
// everything.
void tellPage(const char* event);

}  // namespace web
