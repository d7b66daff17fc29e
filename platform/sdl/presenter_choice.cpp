#include "platform/sdl/presenter_choice.h"

#include <cstring>
#include <initializer_list>

#include "platform/sdl/driver_names.h"
#include "platform/sdl/renderer_presenter.h"
#include "platform/sdl/surface_presenter.h"

namespace sdl {

namespace {

// Whether the renderer's OpenGL is rasterised on the CPU (Mesa without a GPU)
// although the server offered direct rendering.
bool rendersGlOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char* cpuRasteriser : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(name, cpuRasteriser)) return true;
  }
  return false;
}

// The window's pixels go to the display as they are, not through an OpenGL
// texture (a second pass on the CPU). A setting of the user's own in the
// environment still wins.
std::unique_ptr<Presenter> makeCpuPresenter(SDL_Window* window, scale::ScaleMode mode) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_GetWindowSurface(window)) return nullptr;
  return std::make_unique<SurfacePresenter>(window, mode);
}

std::unique_ptr<Presenter> makeRendererPresenter(SDL_Window* window, scale::ScaleMode mode) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) return nullptr;
  return std::make_unique<RendererPresenter>(renderer, mode);
}

}  // namespace

std::unique_ptr<Presenter> makePresenter(SDL_Window* window, const DisplayServer& server,
                                         scale::ScaleMode mode) {
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (named && *named) {
    if (listNames(named, "software")) return makeCpuPresenter(window, mode);
    return makeRendererPresenter(window, mode);
  }
  if (!server.directRendering) return makeCpuPresenter(window, mode);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer && !rendersGlOnCpu(renderer)) {
    return std::make_unique<RendererPresenter>(renderer, mode);
  }
  // No renderer, or (rarely) direct rendering offered but Mesa still on the
  // CPU, with a GPU it has no driver for.
  if (renderer) SDL_DestroyRenderer(renderer);
  return makeCpuPresenter(window, mode);
}

}  // namespace sdl
