// How the SDL2 back end shows the intro: the player's choices, all of them
// outside the intro itself.
#pragma once

#include "platform/scale/scale_layout.h"

namespace sdl {

constexpr int kDefaultShowRate = 60;

struct DeviceSettings {
  bool window = false;  // an ordinary resizable window instead of full screen
  int display = 0;      // the display for full screen and the window, 0 the first
  scale::ScaleMode scale = scale::ScaleMode::Sharp;
  int showRate = kDefaultShowRate;  // frames per second of the show
};

}  // namespace sdl
