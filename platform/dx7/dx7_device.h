// The Windows back end: DirectDraw 7, DirectInput 7 and DirectSound, loaded
// by name at run time, plus the Win32 window, message box and file calls.
// It is the default device of the Windows build (platform/default_device.h).
#pragma once

#include <memory>

#include "platform/device.h"

namespace dx7 {
std::unique_ptr<platform::Device> makeDevice();
}
