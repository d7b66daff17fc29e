// 2D text on the back buffer through one drawing context at a time.
#include "platform/runtime.h"
#include "platform/runtime_state.h"

using runtime::device;
using runtime::state;

// Hands out one context at a time: while one is held this returns 0, and only EndScreenDrawing
// frees it, even if BeginScreenDrawing was never called.
DrawingTarget ScreenOutput() {
  auto& s = state();
  platform::Surface* back = s.drawingTarget;
  if (!back || s.drawing.heldContext) return 0;
  // Wait until the blitter has finished with the back buffer.
  platform::PixelLock pixels;
  // A failed lock leaves no context held, so a later call can try again.
  if (device().lock(back, pixels) != platform::SurfaceResult::Ok) return 0;
  device().unlock(back);
  s.drawing.heldContext = device().getTextContext(back);
  return reinterpret_cast<DrawingTarget>(s.drawing.heldContext);
}

intptr_t BeginScreenDrawing(DrawingTarget target) {
  auto& drawing = state().drawing;
  // Ending the open drawing also drops its context, so the same target no longer matches below and
  // this call returns 0.
  if (drawing.open) EndScreenDrawing();
  // Zero is tested by itself because it would equal a null held context.
  if (target == 0 || target != reinterpret_cast<DrawingTarget>(drawing.heldContext)) return 0;
  drawing.open = true;
  drawing.textColour = {};
  drawing.mode = 0;
  return target;
}

void EndScreenDrawing() {
  auto& s = state();
  auto& drawing = s.drawing;
  if (drawing.heldContext) device().releaseTextContext(s.drawingTarget, drawing.heldContext);
  drawing = runtime::Drawing{};
}

void SetDrawingMode(int mode) {
  if (state().drawing.open) state().drawing.mode = mode;
}

void SetFrontColour(int red, int green, int blue) {
  auto& drawing = state().drawing;
  if (!drawing.open) return;
  // Only the low 8 bits count: 256 becomes 0 and -1 becomes 255.
  const runtime::Colour colour{static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                               static_cast<uint8_t>(blue)};
  drawing.textColour = colour;
}

void MoveTextCursor(int x, int y) {
  auto& drawing = state().drawing;
  if (!drawing.open) return;
  drawing.cursorX = x;
  drawing.cursorY = y;
}

int MeasureText(const char* text) {
  const auto& drawing = state().drawing;
  if (!drawing.open || !text || !*text) return 0;
  return device().measureText(drawing.heldContext, text);
}

void DrawTextAtCursor(const char* text) {
  auto& drawing = state().drawing;
  if (!drawing.open || !text || !*text) return;
  // Bit 0 alone decides: modes 0 and 2 draw opaque, 1 and 3 transparent.
  const bool transparent = (drawing.mode & 1) != 0;
  const runtime::Colour c = drawing.textColour;
  // The next text continues where this one ended: from 10, a result of 24 moves the cursor to 34.
  drawing.cursorX += device().drawText(drawing.heldContext, drawing.cursorX, drawing.cursorY, text,
                                       c.red, c.green, c.blue, transparent);
}
