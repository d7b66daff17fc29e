// The page around the show (platform/web/page/page.js), as the web back end
// calls it. The waits suspend the program (ASYNCIFY) and give the browser
// its turn; the page's own controls (restart, messages) answer through here.
#pragma once

namespace web {

// Waits for the page's next animation frame and returns the time it came, in
// milliseconds. A hidden page gets no animation frames: a timer stands in.
double waitForAnimationFrame();

// Lets the browser run its pending work, without waiting for a frame.
void yieldToPage();

// Shows a message over the canvas until the visitor closes it.
void showPageMessage(const char* title, const char* text);

// Whether the page asked the running show to end (to restart it).
bool pageAskedToStop();

// Tells the page how the show goes: "ended" once the program has released
// everything.
void tellPage(const char* event);

}  // namespace web
