// Set-up and release pairs of the runtime layer. Each release undoes only
// what its own set-up made, so the whole release sequence is safe after any
// failed or skipped set-up.
#include "platform/decode/jpeg.h"
#include "platform/decode/ogg.h"
#include "platform/decode/work_turns.h"
#include "platform/runtime.h"
#include "platform/runtime_state.h"

using runtime::device;
using runtime::state;

void ResetPictureDecoders() {
  state().pictureDecoders.clear();
}

void InitObjectStore() {
  if (!state().store) state().store = std::make_unique<runtime::ObjectStore>();
}

void FreeObjectStore() {
  state().store.reset();
}

void RegisterOggDecoder() {
  decode::setWorkTurn(device().workTurn());
  auto& decoders = state().soundDecoders;
  for (auto decoder : decoders) {
    if (decoder == &decode::decodeOggVorbis) return;
  }
  decoders.push_back(&decode::decodeOggVorbis);
}

int RegisterJpegDecoder() {
  decode::setWorkTurn(device().workTurn());
  auto& decoders = state().pictureDecoders;
  for (const auto& decoder : decoders) {
    if (decoder.decode == &decode::decodeJpegRows) return 1;
  }
  decoders.push_back({&decode::looksLikeJpeg, &decode::decodeJpegRows});
  return 1;
}

namespace {
void onActivate(bool active) {
  screenActive = active ? 1 : 0;
  if (!active && state().mouseMade) device().unacquireMouse();
}
}  // namespace

int InitSprites() {
  auto& s = state();
  if (!s.windowMade) {
    if (!device().createWindow(&onActivate)) return 0;
    s.windowMade = true;
  }
  if (!s.displayMade) {
    if (!device().createDisplay()) return 0;
    s.displayMade = true;
  }
  return 1;
}

void ShutdownSprites() {
  auto& s = state();
  if (!s.windowMade) return;
  runtime::closeScreen();
  if (s.displayMade) device().releaseDisplay();
  s.displayMade = false;
}

namespace {
bool makeInput() {
  if (!state().inputMade) state().inputMade = device().createInput();
  return state().inputMade;
}

// The input object goes once neither device uses it any more.
void releaseInputIfUnused() {
  auto& s = state();
  if (s.inputMade && !s.keyboardMade && !s.mouseMade) {
    device().releaseInput();
    s.inputMade = false;
  }
}
}  // namespace

int InitKeyboard() {
  auto& s = state();
  if (s.keyboardMade) return 1;
  if (!makeInput()) return 0;
  if (!device().createKeyboard()) return 0;
  s.keyboardMade = true;
  s.keyboardPolled = false;
  s.keys.fill(0);
  return 1;
}

void ShutdownKeyboard() {
  auto& s = state();
  if (s.keyboardMade) {
    device().unacquireKeyboard();
    device().releaseKeyboard();
    s.keyboardMade = false;
  }
  releaseInputIfUnused();
}

int InitMouse() {
  auto& s = state();
  if (s.mouseMade) return 1;
  if (!makeInput()) return 0;
  if (!device().createMouse()) return 0;
  s.mouseMade = true;
  return 1;
}

void ShutdownMouse() {
  auto& s = state();
  if (s.mouseMade) {
    device().releaseCursorClip();
    device().releaseMouse();
    s.mouseMade = false;
  }
  releaseInputIfUnused();
}

int InitSprites3D() {
  if (!state().displayMade) return 0;
  return device().queryDirect3D() ? 1 : 0;
}

void ShutdownSprites3D() {
  // 3D sprites would be freed here; the runtime makes none and holds no 3D
  // device, so there is nothing to release.
}
