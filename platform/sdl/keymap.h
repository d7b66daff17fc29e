// SDL's keyboard state, read as the 256-byte snapshot the runtime expects:
// indexed by DirectInput scan code, bit 7 set while the key is down.
#pragma once

#include <cstdint>

namespace sdl {

// Fills `snapshot` from `keys`, SDL's state array of `count` entries indexed
// by SDL scan code (as SDL_GetKeyboardState gives it).
void keyboardSnapshot(const uint8_t* keys, int count, uint8_t snapshot[256]);

}  // namespace sdl
