// The libraries SDL loads for sound and display print their own errors on
// standard error before SDL reports them; the device says the cause itself
// in one line (SdlDevice::cause), so their chatter is quieted where the
// library offers a handler for its messages.
#pragma once

namespace sdl {

// ALSA's error messages ("ALSA lib confmisc.c:855:(parse_card) ..."), which
// come eight at a time on a machine without a sound card.
void quietSoundLibrary();

// The Wayland client library's "XDG_RUNTIME_DIR is invalid" when SDL tries a
// Wayland display that can't be there (no runtime folder to find its socket
// in); a reachable Wayland display keeps its messages.
void quietUnreachableWaylandLibrary();

}  // namespace sdl
