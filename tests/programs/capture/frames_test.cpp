// Which image each PNG holds: frame n is the image composed in iteration n.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "intro/run_intro.h"
#include "tests/programs/capture/capture_fixture.h"
#include "tests/programs/capture/media_readers.h"
#include "tests/programs/capture/tool_runner.h"
#include "tests/support/harness.h"

namespace capture_test {
namespace {

// Checks built on this constant look only at columns 300 to 799 and leave the first 300 out. A
// strip is expected to start at column 300, so 500 of its pixels fit in an 800-pixel row.
constexpr int kStripColumn = 300;
constexpr int kVisibleStripWidth = 800 - kStripColumn;

using FramesTest = CaptureTest;

// Zero padding to six digits makes name order equal frame order, so lists built in ascending
// frames can be compared whole: 2 gives frame-000002.png.
std::string pngName(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06d.png", frame);
  return name;
}

// The row of the picture whose visible part the frame's row `y` shows, or -1.
int pictureRowShown(const PngImage& frame, int y, const decode::RgbImage& picture) {
  // Rows are packed, three bytes a pixel with no padding, so in row 1 of an 800-pixel frame the
  // strip starts at byte (800 + 300) * 3 = 3300.
  const uint8_t* shown =
      frame.rgb.data() + (static_cast<size_t>(y) * frame.width + kStripColumn) * 3;
  for (int row = 0; row < picture.height; ++row) {
    const uint8_t* strip = picture.rgb.data() + static_cast<size_t>(row) * picture.width * 3;
    // Compares 1500 bytes, so the frame must be 800 wide and the picture at least 500, or the
    // comparison runs into the next row. The first match wins: of identical picture rows the
    // lowest is returned.
    if (std::equal(shown, shown + kVisibleStripWidth * 3, strip)) return row;
  }
  return -1;
}

bool blackRightOfStripColumnExceptRows01(const PngImage& frame) {
  for (int y = 2; y < frame.height; ++y) {
    for (int x = kStripColumn; x < frame.width; ++x) {
      if (frame.at(x, y) != 0) return false;
    }
  }
  return true;
}

// Stops at the first pixel that differs; an image without pixels counts as a match.
bool allOf(const PngImage& frame, uint32_t rgb) {
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (frame.at(x, y) != rgb) return false;
    }
  }
  return true;
}

TEST_F(FramesTest, TheFirstTwoFramesShowOneStripOfEachPictureInRowsZeroAndOne) {
  const auto dir = output("png");
  const auto run = runCapture({"--dir", mediaDir(), "--frames", "2", "--png", dir});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(filesIn(dir), (std::vector<std::string>{pngName(1), pngName(2)}));

  // Pass A's row 0 and pass B's row 1 take the strips the sine table picks
  // for each frame's phases: 1 opens at 512/512 and 0/0, 2 one step on.
  struct Expected {
    int frame, rowOfA, rowOfB;
  };
  for (const Expected e : {Expected{1, 300, 302}, Expected{2, 296, 297}}) {
    SCOPED_TRACE(e.frame);
    const PngImage image = readPng(dir / pngName(e.frame));
    // These checks are fatal because the helpers below index the pixel buffer by width, at three
    // bytes a pixel, without testing its size.
    ASSERT_TRUE(image.loaded);
    ASSERT_EQ(image.width, 800);
    ASSERT_EQ(image.height, 600);
    ASSERT_EQ(image.bitDepth, 8);
    ASSERT_EQ(image.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(pictureRowShown(image, 0, decodedPictureA()), e.rowOfA);
    EXPECT_EQ(pictureRowShown(image, 1, decodedPictureB()), e.rowOfB);
    EXPECT_TRUE(blackRightOfStripColumnExceptRows01(image));
  }
}

TEST_F(FramesTest, EachFrameIsPixelForPixelTheImageItsIterationComposed) {
  constexpr int kFrames = 4;
  const auto dir = output("png");
  const auto run =
      runCapture({"--dir", mediaDir(), "--frames", std::to_string(kFrames), "--png", dir});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  // The expected images come from running the intro here on a headless device for the same number
  // of iterations, keyed by frame number.
  headless::HeadlessDevice device;
  std::map<int, support::Frame> composed;
  support::runIntroFor(device, kFrames, {1, 2, 3, 4}, &composed);
  for (const auto& [frame, expected] : composed) {
    SCOPED_TRACE(frame);
    const PngImage image = readPng(dir / pngName(frame));
    ASSERT_TRUE(image.loaded);
    // Counting gives one failure with the number of wrong pixels instead of up to 480000 separate
    // ones.
    int differing = 0;
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) differing += image.at(x, y) != expected.rgb(x, y);
    }
    EXPECT_EQ(differing, 0);
  }
  // The loop checks only what was composed, so an empty or short map would pass without this.
  EXPECT_EQ(composed.size(), size_t{kFrames});
}

TEST_F(FramesTest, AnyNumberOfThreadsWritesEveryFrameUnderItsOwnNumber) {
  constexpr int kFrames = 40;
  headless::HeadlessDevice device;
  std::vector<int> all;
  for (int frame = 1; frame <= kFrames; ++frame) all.push_back(frame);
  std::map<int, support::Frame> composed;
  support::runIntroFor(device, kFrames, all, &composed);
  std::vector<std::string> names;
  for (int frame : all) names.push_back(pngName(frame));
  std::map<std::string, std::vector<uint8_t>> firstFiles;
  for (const char* jobs : {"1", "3", "16"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    const auto dir = output(std::string("png-") + jobs);
    const auto run = runCapture(
        {"--dir", mediaDir(), "--frames", std::to_string(kFrames), "--png", dir, "--jobs", jobs});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(filesIn(dir), names);
    for (int frame : all) {
      const PngImage image = readPng(dir / pngName(frame));
      ASSERT_TRUE(image.loaded);
      int differing = 0;
      for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) differing += image.at(x, y) != composed.at(frame).rgb(x, y);
      }
      EXPECT_EQ(differing, 0) << "frame " << frame;
      // And byte for byte the same file whatever the thread count.
      const auto bytes = readBytes(dir / pngName(frame));
      // The pass with one job stores each file, which then equals itself; the passes with 3 and 16
      // must match those stored bytes.
      if (!firstFiles.count(pngName(frame))) firstFiles[pngName(frame)] = bytes;
      EXPECT_TRUE(bytes == firstFiles[pngName(frame)]) << "frame " << frame;
    }
  }
}

TEST_F(FramesTest, Frame714IsTheFirstWhiteFlashAndOnlyTheFramesAskedForAreWritten) {
  const auto dir = output("png");
  // The run still goes through 715 iterations; --at picks frame 1 and the range 713 to 715, both
  // ends included, so four files are expected.
  const auto run =
      runCapture({"--dir", mediaDir(), "--frames", "715", "--png", dir, "--at", "1,713-715"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(filesIn(dir),
            (std::vector<std::string>{pngName(1), pngName(713), pngName(714), pngName(715)}));
  // One pixel off white is enough to make allOf false, so the frames on either side need only
  // differ somewhere, while 714 must be white throughout.
  EXPECT_FALSE(allOf(readPng(dir / pngName(713)), 0xffffff));
  EXPECT_TRUE(allOf(readPng(dir / pngName(714)), 0xffffff));
  EXPECT_FALSE(allOf(readPng(dir / pngName(715)), 0xffffff));
}

TEST_F(FramesTest, ARunOfOneFrameWritesExactlyOnePng) {
  const auto dir = output("png");
  const auto run = runCapture({"--dir", mediaDir(), "--frames", "1", "--png", dir});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(filesIn(dir), std::vector<std::string>{pngName(1)});
}

TEST_F(FramesTest, WithoutMediaThePicturesAreBlackAndTheSoundSilent) {
  const auto empty = output("empty");
  std::filesystem::create_directories(empty);
  const auto dir = output("png");
  const auto wav = output("sound.wav");
  const auto run =
      runCapture({"--dir", empty, "--frames", "30", "--png", dir, "--at", "30", "--wav", wav});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const PngImage image = readPng(dir / pngName(30));
  ASSERT_TRUE(image.loaded);
  bool black = true;
  for (int y = 0; y < 600; ++y) {
    for (int x = kStripColumn; x < 800; ++x) black = black && image.at(x, y) == 0;
  }
  EXPECT_TRUE(black);
  const WavSound sound = readWav(wav);
  ASSERT_TRUE(sound.loaded);
  // Each picture frame carries 800 sample frames, so 30 give 24000. The count also keeps all_of
  // from passing on an empty sample list.
  EXPECT_EQ(sound.frames(), 30u * 800);
  EXPECT_TRUE(
      std::all_of(sound.samples.begin(), sound.samples.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
}  // namespace capture_test
