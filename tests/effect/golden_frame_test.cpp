// Whole composed images of a headless run, compared pixel for pixel with an
// image the test builds itself from the decoded pictures, the wave table and
// the caption's measured box.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "intro/run_intro.h"
#include "state/intro_state.h"
#include "tests/support/harness.h"
#include "tests/support/pictures.h"

namespace {

using support::Frame;

struct Spacings {
  int rowA;  // pass A's row spacing in the frame, as an integer
  int rowB;
};

// The caption's box in a frame: measured width at its placed corner.
struct CaptionBox {
  int x0, y0, x1, y1;
  bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

class GoldenFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    support::ScratchDir dir;
    const auto ka = support::jpegOf(support::rowPicture(640, 480, 3));
    const auto lo = support::jpegOf(support::rowPicture(300, 600, 140));
    dir.write("ka.jp", ka);
    dir.write("lo.jp", lo);
    pictureA_ = support::decoded(ka);
    pictureB_ = support::decoded(lo);
    headless::HeadlessDevice device;
    device.onPump = [](headless::HeadlessDevice&, int pump) {
      const int frame = pump - 1;
      if (frame >= 1) {
        const int width = intro.captionWidth;
        const int y =
            static_cast<int>(std::nearbyint(std::sin(double{intro.captionPhase}) * 50 + 290));
        boxes_[frame] = {150 - width / 2, y, 150 - width / 2 + width, y + 16};
      }
      if (pump == 1) std::copy(intro.WaveTable, intro.WaveTable + WaveTableSize, table_);
    };
    support::runIntroFor(device, 4400, {1, 1000, 714, 3000, 4300}, &frames_);
  }

  // Phases before the passes of frame n.
  static int phase(int start, int step, int n) {
    return ((start + step * (n - 1)) % 1024 + 1024) % 1024;
  }

  // Draws one pass the way it is meant to look: strip s of a picture shows
  // picture row s (black below the picture), from column 300, at most 500 wide.
  static void drawPass(std::vector<uint32_t>& image, const decode::RgbImage& picture, int firstRow,
                       int spacing, int phase1, int phase2) {
    for (int y = firstRow; y < 599; y += spacing) {
      const int s =
          static_cast<int>(std::nearbyint(double{table_[y + phase1]} + table_[y + phase2]));
      for (int x = 0; x < std::min(picture.width, 500); ++x) {
        image[size_t(y) * 800 + 300 + x] = s < picture.height ? support::rgbAt(picture, x, s) : 0;
      }
    }
  }

  static void expectFrame(int n, Spacings spacings) {
    ASSERT_TRUE(frames_.count(n));
    std::vector<uint32_t> expected(800 * 600, 0);
    drawPass(expected, pictureA_, 0, spacings.rowA, phase(512, 1, n), phase(512, 4, n));
    drawPass(expected, pictureB_, 1, spacings.rowB, phase(0, -3, n), phase(0, -1, n));
    const Frame& frame = frames_[n];
    const CaptionBox box = boxes_[n];
    int captionPixels = 0;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        const uint32_t seen = frame.rgb(x, y);
        const uint32_t want = expected[size_t(y) * 800 + x];
        if (seen == want) continue;
        // Inside its box the caption's glyphs are white.
        ASSERT_TRUE(box.contains(x, y) && seen == 0xffffff)
            << "frame " << n << " at " << x << "," << y << ": " << std::hex << seen << " not "
            << want;
        ++captionPixels;
      }
    }
    EXPECT_GT(captionPixels, 100) << "the caption is drawn in frame " << n;
  }

  static inline decode::RgbImage pictureA_, pictureB_;
  static inline float table_[WaveTableSize];
  static inline std::map<int, Frame> frames_;
  static inline std::map<int, CaptionBox> boxes_;
};

TEST_F(GoldenFrames, FirstFrameDrawsOneRowOfEachPicture) {
  expectFrame(1, {600, 600});
}

TEST_F(GoldenFrames, PictureARevealedOnEveryRow) {
  expectFrame(1000, {1, 600});
}

TEST_F(GoldenFrames, PictureBCoversEveryRowButTheFirst) {
  expectFrame(3000, {600, 1});
}

TEST_F(GoldenFrames, ThePicturesInterleaved) {
  expectFrame(4300, {2, 2});
}

TEST_F(GoldenFrames, AFlashFrameIsEntirelyWhite) {
  EXPECT_TRUE(frames_[714].allOf(0xffffff));
}

}  // namespace

namespace {

// The same show on a display that keeps red in the low byte: every picture,
// strip and caption pixel is packed the other way round, and the image seen
// is the same.
TEST(ByteOrder, TheShowLooksTheSameEitherWay) {
  support::ScratchDir dir;
  dir.write("ka.jp", support::jpegOf(support::rowPicture(640, 480, 3)));
  dir.write("lo.jp", support::jpegOf(support::rowPicture(300, 600, 140)));
  std::map<int, support::Frame> redHigh, redLow;
  headless::HeadlessDevice high({.redHigh = true});
  headless::HeadlessDevice low({.redHigh = false});
  support::runIntroFor(high, 1001, {1000}, &redHigh);
  support::runIntroFor(low, 1001, {1000}, &redLow);
  ASSERT_TRUE(redHigh.count(1000) && redLow.count(1000));
  EXPECT_NE(redHigh[1000].pixels, redLow[1000].pixels) << "the raw pixels differ";
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      ASSERT_EQ(redHigh[1000].rgb(x, y), redLow[1000].rgb(x, y)) << x << "," << y;
    }
  }
}

}  // namespace
