// The exclusive full-screen display: opening it, page flipping paced by the
// show's clock with lost surface recovery, filling the back buffer.
#include "platform/runtime.h"
#include "platform/runtime_state.h"

using runtime::device;
using runtime::state;

namespace runtime {

void closeScreen() {
  auto& s = state();
  EndScreenDrawing();
  if (auto* list = sprites()) {
    list->forEach([](int, const Sprite& sprite) { device().releaseSurface(sprite.surface); });
    list->clear();
  }
  if (s.exclusive) device().setNormalMode();
  s.exclusive = false;
  if (s.chainMade) device().releaseFlippingChain();
  s.chainMade = false;
  s.drawingTarget = nullptr;
  if (s.cursorHidden) device().showCursor(true);
  s.cursorHidden = false;
  if (s.windowMade) device().hideWindow();
  screenActive = 0;
}

}  // namespace runtime

namespace {
bool setUpScreen(int width, int height, int depth, const char* title) {
  auto& s = state();
  if (!s.windowMade || !device().placeWindow(title, width, height)) return false;
  device().showCursor(false);
  s.cursorHidden = true;
  if (!s.displayMade || !device().setExclusiveMode()) return false;
  s.exclusive = true;
  if (!device().setDisplayMode(width, height, depth)) return false;
  if (!device().createFlippingChain()) return false;
  s.chainMade = true;
  return true;
}
}  // namespace

int OpenScreen(int width, int height, int depth, const char* title) {
  auto& s = state();
  if (!setUpScreen(width, height, depth, title)) {
    runtime::closeScreen();
    return 0;
  }
  s.screenWidth = width;
  s.screenHeight = height;
  s.screenDepth = depth;
  device().showWindowMaximised();
  device().colourFill(device().backBuffer(), 0);
  device().colourFill(device().primarySurface(), 0);
  s.drawingTarget = device().backBuffer();
  s.redHigh = device().redInHighByte();
  screenActive = 1;
  return 1;
}

namespace {
void recoverLostSurfaces() {
  auto& s = state();
  device().setDisplayMode(s.screenWidth, s.screenHeight, s.screenDepth);
  device().restoreAllSurfaces();
  device().showWindowMaximised();
  runtime::reloadFileSprites();
}
}  // namespace

// Every call takes one tick of the show's clock, whether it shows a frame or
// not: while the window is inactive (nothing is shown) and after a flip that
// failed it waits for the blank instead, so the show keeps real time, in step
// with its music, and the processor rests.
void FlipBuffers() {
  auto& s = state();
  EndScreenDrawing();
  if (s.windowMade) device().pumpMessages();
  if (!s.chainMade) return;
  if (!screenActive) {
    device().waitForVerticalBlank();
    return;
  }
  const platform::SurfaceResult flipped = device().flip();
  if (flipped == platform::SurfaceResult::Lost) recoverLostSurfaces();
  if (flipped != platform::SurfaceResult::Ok) device().waitForVerticalBlank();
  s.drawingTarget = device().backBuffer();
}

int FillScreen(int red, int green, int blue) {
  auto& s = state();
  if (!s.chainMade) return 0;
  const uint32_t pixel = runtime::packColour(red, green, blue);
  return device().colourFill(s.drawingTarget, pixel) == platform::SurfaceResult::Ok ? 1 : 0;
}
