// What the display server says about itself that SDL keeps to itself:
// whether a window manager runs (without one, SDL's full-screen switch waits
// 100 ms for a change nobody makes) and whether OpenGL can reach a GPU
// (without direct rendering it is drawn on the CPU, several times dearer than
// SDL's own software renderer).
#pragma once

#include <SDL.h>

namespace sdl {

struct DisplayServer {
  bool windowManager = true;
  bool directRendering = true;
};

// Asks the server behind `window`. Servers other than X11 are taken to have
// both (a Wayland compositor is its own window manager).
DisplayServer probeDisplayServer(SDL_Window* window);

}  // namespace sdl
