// drifnox-wm-states: stands in for a window manager's bookkeeping on an X
// display that has none (Xvfb): every top-level window mapped gets the
// WM_STATE property NormalState, every one unmapped WithdrawnState, as a
// window manager sets them. Wine waits up to 2 s for that confirmation
// before it hides a window; on a desktop it comes at once. Runs until killed,
// on the display of $DISPLAY.
#include <X11/Xlib.h>

#include <cstdio>

namespace {
// A window may be gone by the time its event is read: Xlib's default handler
// would end the program over it.
int ignoreError(Display*, XErrorEvent*) {
  return 0;
}
}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "drifnox-wm-states: can't open the display\n");
    return 1;
  }
  XSetErrorHandler(ignoreError);
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  constexpr long kWithdrawn = 0;
  constexpr long kNormal = 1;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    Window window = 0;
    long state = kWithdrawn;
    if (event.type == MapNotify && !event.xmap.override_redirect) {
      window = event.xmap.window;
      state = kNormal;
    } else if (event.type == UnmapNotify) {
      window = event.xunmap.window;
    }
    if (!window) continue;
    long property[2] = {state, 0};  // the state and the icon window (none)
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(property), 2);
    XFlush(display);
  }
}
