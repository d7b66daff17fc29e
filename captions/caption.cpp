// The bobbing white caption beside the pictures.
#include "captions/caption.h"

#include <cmath>

#include "platform/runtime.h"
#include "state/intro_state.h"

namespace {
constexpr int kCentreColumn = 150;
constexpr double kBobCentreRow = 290;
constexpr double kBobAmplitude = 50;
constexpr int kTransparentBackground = 1;
}  // namespace

void drawCaption() {
  BeginScreenDrawing(ScreenOutput());
  intro.captionWidth = MeasureText(intro.currentCaption.c_str());
  const int y = static_cast<int>(
      std::nearbyint(std::sin(double{intro.captionPhase}) * kBobAmplitude + kBobCentreRow));
  const int x = kCentreColumn - (intro.captionWidth >> 1);
  MoveTextCursor(x, y);
  SetDrawingMode(kTransparentBackground);
  SetFrontColour(255, 255, 255);
  DrawTextAtCursor(intro.currentCaption.c_str());
  MoveTextCursor(0, 0);
  EndScreenDrawing();
}
