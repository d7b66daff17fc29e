#include "platform/scale/scale_layout.h"

#include <gtest/gtest.h>

namespace {

using scale::ScaleMode;

struct Case {
  ScaleMode mode;
  int areaWidth, areaHeight;
  int x, y, width, height, upscale;
  bool linear;
};

TEST(ScaleLayout, WhereThePictureLandsAndHow) {
  const Case cases[] = {
      // Sharp: the smallest whole factor that covers the rectangle, then linear.
      {ScaleMode::Sharp, 1920, 1080, 240, 0, 1440, 1080, 2, true},
      {ScaleMode::Sharp, 1280, 720, 160, 0, 960, 720, 2, true},
      {ScaleMode::Sharp, 3840, 2160, 480, 0, 2880, 2160, 4, true},
      {ScaleMode::Sharp, 1024, 768, 0, 0, 1024, 768, 2, true},
      // A whole factor already: nearest-neighbour alone.
      {ScaleMode::Sharp, 800, 600, 0, 0, 800, 600, 1, false},
      {ScaleMode::Sharp, 1600, 1200, 0, 0, 1600, 1200, 1, false},
      // Smaller than the picture: linear straight down.
      {ScaleMode::Sharp, 640, 480, 0, 0, 640, 480, 1, true},
      // Taller or wider than 4:3: bars on the long side, the short one rounded.
      {ScaleMode::Sharp, 800, 1000, 0, 200, 800, 600, 1, false},
      {ScaleMode::Sharp, 1000, 700, 33, 0, 933, 700, 2, true},
      // A height of exactly 814.5 rounds to even, as the capture tool's did.
      {ScaleMode::Sharp, 1086, 1000, 0, 93, 1086, 814, 2, true},
      {ScaleMode::Nearest, 1920, 1080, 240, 0, 1440, 1080, 1, false},
      {ScaleMode::Nearest, 640, 480, 0, 0, 640, 480, 1, false},
      // Integer: the largest whole factor, centred; below 1, scaled to fit.
      {ScaleMode::Integer, 1920, 1080, 560, 240, 800, 600, 1, false},
      {ScaleMode::Integer, 2560, 1440, 480, 120, 1600, 1200, 1, false},
      {ScaleMode::Integer, 3840, 2160, 720, 180, 2400, 1800, 1, false},
      {ScaleMode::Integer, 640, 480, 0, 0, 640, 480, 1, true},
      {ScaleMode::Integer, 200, 200, 0, 25, 200, 150, 1, true},
  };
  for (const Case& c : cases) {
    const auto layout = scale::layoutPicture(c.mode, c.areaWidth, c.areaHeight, 800, 600);
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.mode) << " in " << c.areaWidth << "x" << c.areaHeight);
    EXPECT_EQ(layout.x, c.x);
    EXPECT_EQ(layout.y, c.y);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_EQ(layout.upscale, c.upscale);
    EXPECT_EQ(layout.linear, c.linear);
  }
}

TEST(ScaleLayout, TinyAreasStillGetAPixel) {
  const auto layout = scale::layoutPicture(ScaleMode::Sharp, 1, 1000, 800, 600);
  EXPECT_EQ(layout.width, 1);
  EXPECT_EQ(layout.height, 1);
}

}  // namespace
