// SDL's driver hints are comma-separated lists of names.
#pragma once

#include <string_view>

namespace sdl {

// Whether `name` is one of the comma-separated driver names in `list`, in any
// letter case.
bool listNames(std::string_view list, std::string_view name);

}  // namespace sdl
