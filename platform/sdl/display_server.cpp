#include "platform/sdl/display_server.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <initializer_list>

namespace sdl {

namespace {

// A window manager that follows the freedesktop conventions names its check
// window on the root window, as SDL's own probe expects.
bool hasWindowManager(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &after, &data);
  const bool named = status == Success && type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return named;
}

// GPU drivers reach the hardware through DRI3 or DRI2 (Mesa) or NV-GLX
// (NVIDIA's own); a server with none of them (Xvfb, most VNC servers) leaves
// OpenGL to a CPU rasteriser.
bool hasDirectRendering(Display* display) {
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (XQueryExtension(display, extension, &opcode, &event, &error)) return true;
  }
  return false;
}

}  // namespace

DisplayServer probeDisplayServer(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  Display* display = info.info.x11.display;
  return {hasWindowManager(display), hasDirectRendering(display)};
}

}  // namespace sdl
