// Text on the back buffer through one drawing context at a time.
#include <set>

#include "platform/soft/font.h"
#include "tests/platform/runtime_fixture.h"

namespace {

class Text : public RuntimeWithScreen {
 protected:
  // The ranges are half-open, so (0, 0, 800, 600) takes in the whole screen. A set drops the
  // counts, so one stray pixel is enough to change the result.
  std::set<uint32_t> coloursIn(int x0, int y0, int x1, int y1) const {
    std::set<uint32_t> colours;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) colours.insert(back(x, y));
    }
    return colours;
  }
};

TEST_F(Text, WithNoDrawingOpenEveryOperationDoesNothing) {
  EXPECT_EQ(MeasureText("abc"), 0);
  MoveTextCursor(10, 10);
  SetFrontColour(255, 255, 255);
  DrawTextAtCursor("abc");
  EXPECT_EQ(coloursIn(0, 0, 800, 600), std::set<uint32_t>{0});
  // Beginning with 0 fails and opens nothing, so the measure after it is still 0.
  EXPECT_EQ(BeginScreenDrawing(0), 0);
  EXPECT_EQ(MeasureText("abc"), 0);
}

TEST_F(Text, OnlyOneContextOfTheBackBufferAtATime) {
  const DrawingTarget first = ScreenOutput();
  ASSERT_NE(first, 0);
  // The context is held from ScreenOutput on, before any drawing has begun with it.
  EXPECT_EQ(ScreenOutput(), 0) << "a context of the back buffer is still held";
  BeginScreenDrawing(first);
  EndScreenDrawing();
  EXPECT_NE(ScreenOutput(), 0);
  EndScreenDrawing();
}

TEST_F(Text, DrawingAdvancesTheCursorByTheMeasuredWidth) {
  BeginScreenDrawing(ScreenOutput());
  SetDrawingMode(1);
  SetFrontColour(255, 255, 255);
  const int abWidth = MeasureText("AB");
  const int aWidth = MeasureText("A");
  ASSERT_GT(aWidth, 0);
  MoveTextCursor(100, 50);
  DrawTextAtCursor("A");
  DrawTextAtCursor("B");
  EndScreenDrawing();
  // A copy, since the next fill and drawing overwrite these pixels.
  std::vector<uint32_t> twoCalls(device->back()->pixels);

  // Without clearing, the first text would stay and hide anything the second drawing missed.
  FillScreen(0, 0, 0);
  BeginScreenDrawing(ScreenOutput());
  SetDrawingMode(1);
  SetFrontColour(255, 255, 255);
  MoveTextCursor(100, 50);
  DrawTextAtCursor("AB");
  EndScreenDrawing();
  EXPECT_EQ(device->back()->pixels, twoCalls);
  // The advance of "B" comes straight from the font: the widths add up with no adjustment between
  // letters.
  EXPECT_EQ(abWidth, aWidth + soft::Font::builtIn().measure("B"));
  // Transparent white text on black: only those two colours appear.
  EXPECT_EQ(coloursIn(0, 0, 800, 600), (std::set<uint32_t>{0, 0xffffff}));
}

TEST_F(Text, BeginningResetsTheColourToBlackAndTheBackgroundToOpaque) {
  BeginScreenDrawing(ScreenOutput());
  SetDrawingMode(1);
  SetFrontColour(255, 0, 0);
  EndScreenDrawing();
  BeginScreenDrawing(ScreenOutput());
  MoveTextCursor(20, 20);
  // Measured before the drawing ends, as measuring gives 0 with none open.
  const int width = MeasureText("Hi");
  DrawTextAtCursor("Hi");
  EndScreenDrawing();
  // Black glyphs on the opaque default background, which is white.
  EXPECT_EQ(coloursIn(20, 20, 20 + width, 36), (std::set<uint32_t>{0, 0xffffff}));
  // The first column right of the text is still black: the background fill ends at the measured
  // width.
  EXPECT_EQ(back(20 + width, 20), 0u);
}

}  // namespace
