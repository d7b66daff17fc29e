// The back end a platform's own `drifnox` program runs on, chosen at build
// time: each of the SDL2, DirectX 7 and web back ends defines this.
#pragma once

#include <memory>

#include "platform/device.h"

namespace platform {
std::unique_ptr<Device> makeDefaultDevice();
}
