// The caption: centred on column 150, top edge bobbing between rows 240 and
// 340, white and transparent over whatever the frame holds.
#include <gtest/gtest.h>

#include <map>

#include "captions/caption.h"
#include "intro/run_intro.h"
#include "platform/soft/font.h"
#include "state/intro_state.h"
#include "tests/platform/runtime_fixture.h"

namespace {

using support::captionImage;

std::string textOfWidthParity(int parity) {
  for (std::string text = "Caption"; text.size() < 40; text += "i") {
    if (soft::Font::builtIn().measure(text.c_str()) % 2 == parity) return text;
  }
  return {};
}

class CaptionPlacement : public RuntimeWithScreen {
 protected:
  void drawWith(const std::string& text, float phase) {
    zeroIntroState();
    intro.currentCaption = text;
    intro.captionPhase = phase;
    drawCaption();
  }
};

TEST_F(CaptionPlacement, EvenOddEmptyAndTooWideCaptions) {
  const std::string wide = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
  ASSERT_GT(soft::Font::builtIn().measure(wide.c_str()), 301);
  for (const std::string& text :
       {textOfWidthParity(0), textOfWidthParity(1), std::string(), wide}) {
    SCOPED_TRACE("caption \"" + text + "\"");
    FillScreen(0, 0, 0);
    drawWith(text, 0.0f);  // sin 0: top edge on row 290
    const int width = soft::Font::builtIn().measure(text.c_str());
    EXPECT_EQ(intro.captionWidth, width);
    // Even widths centre on column 150, odd ones on 150.5.
    const int x = 150 - width / 2;
    EXPECT_EQ(device->back()->pixels, captionImage(text, x, 290));
  }
}

TEST_F(CaptionPlacement, DrawnOverWhiteItVanishes) {
  FillScreen(255, 255, 255);
  drawWith("bye!!!", 1.0f);
  for (uint32_t p : device->back()->pixels) ASSERT_EQ(p, 0xffffffu);
}

TEST(CaptionBob, TheTopEdgeFollowsTheFramesPhase) {
  support::ScratchDir dir;
  headless::HeadlessDevice device;
  std::map<int, support::Frame> frames;
  // Frame number -> the row its caption's top edge must be on.
  const std::map<int, int> rows = {{1, 291},   {72, 340},  {85, 340}, {157, 290},
                                   {229, 240}, {242, 240}, {314, 290}};
  std::vector<int> keep;
  for (const auto& [frame, row] : rows) keep.push_back(frame);
  support::runIntroFor(device, 320, keep, &frames);
  const std::string caption = "SINus RULEZ forever!!!";
  const int x = 150 - soft::Font::builtIn().measure(caption.c_str()) / 2;
  for (const auto& [frame, row] : rows) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    ASSERT_TRUE(frames.count(frame));
    std::vector<uint32_t> left(frames[frame].pixels);
    // Only the part left of the pictures: the caption is narrower than 300.
    const auto expected = captionImage(caption, x, row);
    for (int y = 0; y < 600; ++y) {
      for (int c = 0; c < 300; ++c) {
        ASSERT_EQ(left[size_t(y) * 800 + c] & 0xffffff, expected[size_t(y) * 800 + c])
            << "at " << c << "," << y;
      }
    }
  }
}

}  // namespace
