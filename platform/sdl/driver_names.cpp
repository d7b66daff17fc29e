/*
 * Compares the name with whole entries, one after another, spaces included, until one matches.
 */
#include "platform/sdl/driver_names.h"

#include <SDL.h>

namespace sdl {

bool listNames(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view entry = list.substr(0, comma);
    // Equal lengths come first, so a mere prefix does not match.
    if (entry.size() == name.size() && SDL_strncasecmp(entry.data(), name.data(), name.size()) == 0)
      return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace sdl
