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

// Without a drawing target (the back buffer can't be locked or its device
// context can't be had) the frame shows no caption and measures it 0 wide;
// the next frame tries again.
TEST(CaptionTarget, WithoutATargetTheFrameHasNoCaptionAndWidthZero) {
  support::ScratchDir dir;  // no pictures: a frame without caption is black
  headless::HeadlessDevice device;
  std::map<int, int> widthOf;  // by frame
  device.onPump = [&widthOf](headless::HeadlessDevice& d, int pump) {
    if (pump > 1) widthOf[pump - 1] = intro.captionWidth;
    d.refuseTextContexts(pump == 3 || pump == 4);
  };
  std::map<int, support::Frame> frames;
  support::runIntroFor(device, 6, {2, 3, 4, 5}, &frames);
  const std::string caption = "SINus RULEZ forever!!!";
  const int width = soft::Font::builtIn().measure(caption.c_str());
  EXPECT_EQ(widthOf, (std::map<int, int>{{1, width}, {2, width}, {3, 0}, {4, 0}, {5, width}}));
  EXPECT_TRUE(frames[3].allOf(0x000000));
  EXPECT_TRUE(frames[4].allOf(0x000000));
  EXPECT_FALSE(frames[5].allOf(0x000000));
  EXPECT_FALSE(frames[2].allOf(0x000000));
}

// The phase is never wrapped: once it reaches 2^19, adding the
// single-precision 0.02 leaves it there (half its step there is 1/32), and the
// caption stops bobbing.
TEST(CaptionBob, ThePhaseStallsAt2To19) {
  support::ScratchDir dir;
  headless::HeadlessDevice device;
  std::vector<float> phases;
  device.onPump = [&phases](headless::HeadlessDevice&, int pump) {
    if (pump == 2) intro.captionPhase = 524288.0f - 0.0625f;  // as after ~23 million frames
    if (pump >= 2) phases.push_back(intro.captionPhase);
  };
  std::map<int, support::Frame> frames;
  support::runIntroFor(device, 8, {3, 7}, &frames);
  phases.push_back(intro.captionPhase);
  // Steps of 1/32 (the nearest to 0.02 below 2^19), then none.
  EXPECT_EQ(phases, (std::vector<float>{524287.9375f, 524287.96875f, 524288.0f, 524288.0f,
                                        524288.0f, 524288.0f, 524288.0f, 524288.0f}));
  ASSERT_TRUE(frames.count(3) && frames.count(7));
  EXPECT_EQ(frames[3].rgbPixels(), support::captionOnBlack("SINus RULEZ forever!!!", 524288.0f));
  EXPECT_EQ(frames[7].pixels, frames[3].pixels);
}

}  // namespace
