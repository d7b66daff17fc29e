// The Windows back end: DirectDraw 7, DirectInput 7 and DirectSound, loaded
// by name at run time, plus the Win32 window, message box and file calls.
// It is the default device of the Windows build (platform/default_device.h).
//
// Limitations, against the device contract (platform/device.h):
// - A missing DDRAW.DLL, DINPUT.DLL or DSOUND.DLL fails the set-up step that
//   needs it; nothing else stands in.
// - Restored surfaces come back without their pixels (DirectDraw keeps none),
//   so after switching away and back the strips show whatever the memory
//   holds.
// - The show's clock, not the display, paces it: each flip waits for the
//   show's next tick (sleeping on a timer, then spinning the last 0.4 ms),
//   and where Flip does not wait for the vertical blank (emulated displays,
//   Wine on Xvfb) the tick is the only pace.
// - Where WaitForVerticalBlank returns at once (Wine, whatever its
//   renderer), the flips are made with DDFLIP_NOVSYNC, Wine's cheap path to
//   the screen. Under Wine's OpenGL renderer, whose waiting flips do follow
//   the display through the swap interval, the picture may then tear.
// - Each sprite keeps a copy of its pixels in memory beside its surface,
//   for the processor's copies onto the back buffer: the sprites take twice
//   their pixels' memory.
// - Text is GDI's system font, so captions differ in their pixels from the
//   other back ends'.
// - A lost surface while a text context is taken looks like any other
//   failure.
// - One device per process: the window procedure reaches it through a
//   global.
#pragma once

#include <memory>

#include "platform/device.h"

namespace dx7 {
std::unique_ptr<platform::Device> makeDevice();
}
