// Sprite copies with the runtime's own clipping, and grabs from the back
// buffer.
#include <climits>
#include <vector>

#include "tests/platform/runtime_fixture.h"

namespace {

constexpr int kSprite = 7;
constexpr int kW = 40;
constexpr int kH = 30;

class Sprites : public RuntimeWithScreen {
 protected:
  // A kW x kH sprite grabbed from the patterned back buffer's corner, then a
  // black buffer.
  void makeSprite() {
    paintPattern();
    ASSERT_EQ(GrabScreenArea(kSprite, 0, 0, kW, kH, 0), 1);
    // With the buffer black, a pattern colour that a test reads later must come from a blit.
    FillScreen(0, 0, 0);
  }
};

// One position for the sprite's top left corner, which may lie off the screen. The name becomes
// part of the test's name, so it must be unique and hold only letters, digits or underscores.
struct Placement {
  const char* name;
  int x, y;
};

class BlitClipping : public Sprites, public ::testing::WithParamInterface<Placement> {};

TEST_P(BlitClipping, DrawsExactlyThePartOnTheScreen) {
  makeSprite();
  const Placement& p = GetParam();
  BlitSprite(kSprite, p.x, p.y);
  // The whole 800 x 600 buffer is checked, so a stray pixel outside the sprite fails as well as a
  // missing one inside it.
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      // The subtraction needs 64 bits: for FarOff, x + 2147483647 overflows an int as soon as x is
      // 1.
      const int64_t sx = int64_t{x} - p.x;
      const int64_t sy = int64_t{y} - p.y;
      // For Left, at x = -25, screen columns 0 to 14 are covered and show sprite columns 25 to 39.
      const bool covered = sx >= 0 && sx < kW && sy >= 0 && sy < kH;
      ASSERT_EQ(back(x, y), covered ? pattern(int(sx), int(sy)) : 0u) << "at " << x << "," << y;
    }
  }
}

// TopLeft leaves only sprite pixel (39, 29) visible, at (0, 0), and BottomRight only sprite pixel
// (0, 0). The four Off cases touch an edge from outside, where an error of one pixel would show.
INSTANTIATE_TEST_SUITE_P(
    Edges, BlitClipping,
    ::testing::Values(Placement{"Inside", 300, 200}, Placement{"Right", 780, 10},
                      Placement{"Bottom", 5, 590}, Placement{"Left", -25, 100},
                      Placement{"Top", 100, -12}, Placement{"TopLeft", -39, -29},
                      Placement{"BottomRight", 799, 599}, Placement{"OffLeft", -kW, 0},
                      Placement{"OffTop", 0, -kH}, Placement{"OffRight", 800, 0},
                      Placement{"OffBottom", 0, 600}, Placement{"FarOff", -2147483647, 2147483647}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sprites, NothingIsDrawnForAnEmptyNumberOrWhileInactive) {
  makeSprite();
  EXPECT_EQ(BlitSprite(12345, 0, 0), 0);
  screenActive = 0;
  EXPECT_EQ(BlitSprite(kSprite, 0, 0), 0);
  screenActive = 1;
  // Still black, so neither refused blit reached this pixel.
  EXPECT_EQ(back(0, 0), 0u);
  EXPECT_EQ(BlitSprite(kSprite, 0, 0), 1);
  EXPECT_EQ(back(1, 1), pattern(1, 1));
}

TEST_F(Sprites, AGrabPastTheRightEdgeCopiesWhatIsThereAndBlackForTheRest) {
  paintPattern();
  // The strip would end at column 950 of an 800-wide screen: its columns 0 to 99 come from screen
  // columns 700 to 799, and 100 to 249 are black.
  ASSERT_EQ(GrabScreenArea(kSprite, 700, 10, 250, 1, 0), 1);
  // The width is the one asked for, not the 100 columns that were on the screen.
  EXPECT_EQ(GetSpriteWidth(kSprite), 250);
  FillScreen(0, 0, 0);
  // Drawn at column 0 the whole strip is on screen and can be read back.
  BlitSprite(kSprite, 0, 0);
  for (int x = 0; x < 250; ++x) {
    ASSERT_EQ(back(x, 0), x < 100 ? pattern(700 + x, 10) : 0u) << "column " << x;
  }
}

TEST_F(Sprites, AGrabReplacesTheNumbersSpriteAndAZeroWidthGrabLeavesItEmpty) {
  makeSprite();
  EXPECT_EQ(GrabScreenArea(kSprite, 0, 0, 10, 1, 0), 1);
  EXPECT_EQ(GetSpriteWidth(kSprite), 10);
  // The grab fails, but the 10-wide sprite is gone all the same, unlike after a load whose file is
  // missing.
  EXPECT_EQ(GrabScreenArea(kSprite, 0, 0, 0, 1, 0), 0);
  EXPECT_EQ(GetSpriteWidth(kSprite), 0);
  EXPECT_EQ(BlitSprite(kSprite, 0, 0), 0);
}

TEST_F(Sprites, ReleaseEmptiesTheNumber) {
  makeSprite();
  EXPECT_EQ(ReleaseSprite(kSprite), 1);
  EXPECT_EQ(GetSpriteWidth(kSprite), 0);
  // The number is already empty, so a second release reports 0.
  EXPECT_EQ(ReleaseSprite(kSprite), 0);
}

TEST_F(Sprites, AGrabbedSpriteSurvivesALostSurfaceWithoutAReload) {
  makeSprite();
  device->loseAllSurfaces();
  EXPECT_EQ(BlitSprite(kSprite, 0, 0), 0);
  // A lost surface stops drawing but does not empty the number.
  EXPECT_EQ(GetSpriteWidth(kSprite), kW);
  FlipBuffers();  // restores the surfaces
  EXPECT_EQ(BlitSprite(kSprite, 0, 0), 1);
  EXPECT_EQ(back(3, 3), pattern(3, 3));
}

// Numbers on both sides of the flat table's ends, the intro's own among them,
// and the extremes of 32 bits.
constexpr int kNumbers[] = {INT_MIN, -1201, -1,   0,    1,     599,    600,
                            1000,    1199,  1200, 1201, 65536, INT_MAX};

TEST_F(Sprites, EveryThirtyTwoBitNumberHoldsASpriteOfItsOwn) {
  paintPattern();
  for (size_t i = 0; i < std::size(kNumbers); ++i) {
    // Each number gets its own source row i and width 10 + i, so two numbers sharing a sprite
    // would differ in width or colour. INT_MIN takes row 0 at width 10, INT_MAX row 12 at width
    // 22.
    ASSERT_EQ(GrabScreenArea(kNumbers[i], 0, static_cast<int>(i), 10 + static_cast<int>(i), 1, 0),
              1)
        << kNumbers[i];
  }
  FillScreen(0, 0, 0);
  for (size_t i = 0; i < std::size(kNumbers); ++i) {
    const int number = kNumbers[i];
    EXPECT_EQ(GetSpriteWidth(number), 10 + static_cast<int>(i)) << number;
    ASSERT_EQ(BlitSprite(number, 0, 100), 1) << number;
    EXPECT_EQ(back(0, 100), pattern(0, static_cast<int>(i))) << number;
    // Column 9 + i is the sprite's last. The narrower sprites drawn before at the same place end
    // one column short of it, so this pixel must come from the present blit.
    EXPECT_EQ(back(9 + static_cast<int>(i), 100),
              pattern(9 + static_cast<int>(i), static_cast<int>(i)))
        << number;
  }
  // Releasing every other number leaves the rest as they were.
  for (size_t i = 0; i < std::size(kNumbers); i += 2) EXPECT_EQ(ReleaseSprite(kNumbers[i]), 1);
  // Even indexes were released above and must now be empty; odd ones must still draw. The release
  // at the end of each pass then empties those too.
  for (size_t i = 0; i < std::size(kNumbers); ++i) {
    const int number = kNumbers[i];
    EXPECT_EQ(GetSpriteWidth(number), i % 2 ? 10 + static_cast<int>(i) : 0) << number;
    EXPECT_EQ(BlitSprite(number, 0, 0), i % 2 ? 1 : 0) << number;
    EXPECT_EQ(ReleaseSprite(number), i % 2 ? 1 : 0) << number;
  }
}

TEST_F(Sprites, NeighboursOfAUsedNumberHoldNothingAndShutdownEmptiesEveryNumber) {
  makeSprite();
  for (const int number : kNumbers) ASSERT_EQ(GrabScreenArea(number, 0, 0, 3, 1, 0), 1);
  // None of these is in kNumbers, though each lies within two of a number that is, so a lookup
  // that rounds or wraps onto a neighbour would find a sprite here.
  for (const int number : {-2, 2, 598, 999, 1001, 1198, 65535, 65537, INT_MAX - 1, INT_MIN + 1}) {
    EXPECT_EQ(GetSpriteWidth(number), 0) << number;
    EXPECT_EQ(BlitSprite(number, 0, 0), 0) << number;
  }
  ShutdownSprites();
  // The widths were set to 3 by the grabs above, so 0 here comes from the shutdown, for negative
  // and very large numbers alike.
  for (const int number : kNumbers) EXPECT_EQ(GetSpriteWidth(number), 0) << number;
}

}  // namespace
