// How the screen reaches the window, decided before anything is made: an
// OpenGL renderer made only to find it drawn on the CPU and thrown away costs
// about 100 ms of start-up.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/scale/scale_layout.h"
#include "platform/sdl/display_server.h"
#include "platform/sdl/presenter.h"

namespace sdl {

// A renderer asked for by name (SDL_RENDER_DRIVER) is made as asked, and
// "software" means the CPU presenter. Without a name: the CPU presenter
// where OpenGL could only be drawn on the CPU, else the best renderer SDL
// offers, with vsync. Null when nothing can present (SDL_GetError says why).
std::unique_ptr<Presenter> makePresenter(SDL_Window* window, const DisplayServer& server,
                                         scale::ScaleMode mode);

}  // namespace sdl
