#include "platform/sdl/library_chatter.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdlib>

namespace sdl {

namespace {

void quietAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void quietWaylandMessage(const char*, va_list) {}

// Opens the library as SDL will (the same copy, by its soname) and keeps it
// open for the process, so the handler set now is the one SDL's copy uses.
void* symbolOf(const char* library, const char* symbol) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_GLOBAL);
  return handle ? dlsym(handle, symbol) : nullptr;
}

}  // namespace

void quietSoundLibrary() {
  using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetAlsaHandler = int (*)(AlsaHandler);
  if (auto set = reinterpret_cast<SetAlsaHandler>(
          symbolOf("libasound.so.2", "snd_lib_error_set_handler"))) {
    set(&quietAlsaMessage);
  }
}

void quietUnreachableWaylandLibrary() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const bool socketNamedInFull = display && display[0] == '/';
  if ((runtime && runtime[0]) || socketNamedInFull) return;
  using WaylandHandler = void (*)(const char*, va_list);
  using SetWaylandHandler = void (*)(WaylandHandler);
  if (auto set = reinterpret_cast<SetWaylandHandler>(
          symbolOf("libwayland-client.so.0", "wl_log_set_handler_client"))) {
    set(&quietWaylandMessage);
  }
}

}  // namespace sdl
