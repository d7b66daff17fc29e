// Keyboard snapshots: 256 key states indexed by scan code, bit 7 = down.
#include <algorithm>

#include "platform/runtime.h"
#include "platform/runtime_state.h"

using runtime::device;
using runtime::state;

namespace {
void reacquireKeyboard() {
  device().unacquireKeyboard();
  device().setKeyboardCooperation();
  device().acquireKeyboard();
}
}  // namespace

namespace {
// A request to end the program (a signal) reads as Escape held down, so the
// run ends the one way it can: the frame loop's own Escape test, then the
// normal shutdown.
int endRequestedSnapshot() {
  auto& keys = state().keys;
  keys.fill(0);
  keys[KeyEscape] = 0x80;
  return 1;
}
}  // namespace

int PollKeyboard() {
  auto& s = state();
  if (!s.keyboardMade) return 0;
  if (device().endRequest()) return endRequestedSnapshot();
  if (!s.keyboardPolled) {
    s.keyboardPolled = true;
    device().setKeyboardCooperation();
    device().acquireKeyboard();
  }
  uint8_t fresh[256];
  if (!device().readKeyboard(fresh)) {
    // The device is lost once the window leaves the foreground; the previous
    // snapshot stays in force until a read succeeds again.
    reacquireKeyboard();
    return 0;
  }
  std::copy(fresh, fresh + 256, s.keys.begin());
  return 1;
}

int IsKeyDown(int key) {
  if (key < 0 || key > 255) return 0;
  return state().keys[static_cast<size_t>(key)] & platform::kKeyDown;
}
