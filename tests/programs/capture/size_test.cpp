// --size: the player's sharp rule: the screen enlarged by the smallest whole
// factor that reaches the size, filtered to it by a triangle (one enlarged
// pixel wide, one output pixel where the size is below the screen's), aspect
// kept, black borders; the pixels the player shows, in PNG frames and video.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "intro/run_intro.h"
#include "platform/pixel.h"
#include "platform/scale/picture_scaler.h"
#include "tests/programs/capture/capture_fixture.h"
#include "tests/programs/capture/media_readers.h"
#include "tests/programs/capture/tool_runner.h"
#include "tests/support/harness.h"

namespace capture_test {
namespace {

using SizeTest = CaptureTest;

std::string pngName(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06d.png", frame);
  return name;
}

struct Placement {
  std::string size;
  int width, height;
  int left, top, shownWidth, shownHeight;
};

TEST_F(SizeTest, TheFlashFillsExactlyThePictureAreaAndTheBordersStayBlack) {
  for (const Placement& p : {Placement{"1920x1080", 1920, 1080, 240, 0, 1440, 1080},
                             Placement{"3840x2160", 3840, 2160, 480, 0, 2880, 2160},
                             Placement{"1000x1000", 1000, 1000, 0, 125, 1000, 750},
                             Placement{"640x480", 640, 480, 0, 0, 640, 480},
                             Placement{"801x601", 801, 601, 0, 0, 801, 601},
                             Placement{"333x1000", 333, 1000, 0, 375, 333, 250}}) {
    SCOPED_TRACE(p.size);
    const auto dir = output("png-" + p.size);
    const auto run = runCapture(
        {"--dir", mediaDir(), "--frames", "714", "--png", dir, "--at", "714", "--size", p.size});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const PngImage image = readPng(dir / pngName(714));
    ASSERT_TRUE(image.loaded);
    ASSERT_EQ(image.width, p.width);
    ASSERT_EQ(image.height, p.height);
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const bool inside =
            x >= p.left && x < p.left + p.shownWidth && y >= p.top && y < p.top + p.shownHeight;
        wrong += image.at(x, y) != (inside ? 0xffffffu : 0u);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The composed frames of the show, as the capture sees them.
std::map<int, support::Frame> composed(int last, const std::vector<int>& frames) {
  headless::HeadlessDevice device;
  std::map<int, support::Frame> kept;
  support::runIntroFor(device, last, frames, &kept);
  return kept;
}

TEST_F(SizeTest, AWholeMultipleIsEachPixelAsASquare) {
  const auto dir = output("png");
  const auto run =
      runCapture({"--dir", mediaDir(), "--frames", "4", "--png", dir, "--size", "1600x1200"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const auto& [frame, expected] : composed(4, {1, 2, 3, 4})) {
    SCOPED_TRACE(frame);
    const PngImage image = readPng(dir / pngName(frame));
    ASSERT_TRUE(image.loaded);
    ASSERT_EQ(image.width, 1600);
    int differing = 0;
    for (int y = 0; y < 1200; ++y) {
      for (int x = 0; x < 1600; ++x) differing += image.at(x, y) != expected.rgb(x / 2, y / 2);
    }
    EXPECT_EQ(differing, 0);
  }
}

// The weights of one axis by the rule itself, in double precision: the
// source enlarged `factor` times, then a triangle around each output pixel's
// centre, one enlarged pixel wide either side, or one output pixel where the
// output is smaller than the source.
std::vector<std::map<int, double>> referenceWeights(int inputs, int factor, int outputs) {
  const double radius = std::max(1.0, static_cast<double>(inputs) / outputs);
  std::vector<std::map<int, double>> all(outputs);
  for (int j = 0; j < outputs; ++j) {
    const double centre = (j + 0.5) * inputs * factor / outputs;
    double total = 0;
    for (int i = 0; i < inputs * factor; ++i) {
      const double w = 1.0 - std::abs(i + 0.5 - centre) / radius;
      if (w <= 0) continue;
      all[j][i / factor] += w;
      total += w;
    }
    for (auto& [source, w] : all[j]) w /= total;
  }
  return all;
}

// The picture the player's CPU scaler draws from the screen's pixels at
// layout `at`, as 0xRRGGBB.
std::vector<uint32_t> playerPicture(const support::Frame& source, const scale::PictureLayout& at) {
  scale::PictureScaler scaler;
  scaler.prepare(source.width, source.height, at);
  std::vector<uint32_t> picture(static_cast<size_t>(at.width) * at.height);
  scaler.scale(source.pixels.data(), source.width, picture.data(), at.width);
  for (uint32_t& pixel : picture) {
    pixel = platform::rgbValue(platform::unpackPixel(pixel, source.redHigh));
  }
  return picture;
}

// A frame full of both pictures, enlarged twice and reduced to 1440x1080
// between borders of 240 (two taps), and reduced below the screen's size (up
// to four taps): the player's pixels exactly, and the rule's filter to within
// the rounding of two 8-bit passes.
TEST_F(SizeTest, TheFrameIsWhatThePlayerShowsAndTheRulesTriangleFilter) {
  constexpr int kFrame = 1000;
  const support::Frame source = composed(kFrame, {kFrame}).at(kFrame);
  for (const auto& [width, height] : {std::pair{1920, 1080}, {500, 375}}) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SCOPED_TRACE(size);
    const auto dir = output("png-" + size);
    const auto run = runCapture({"--dir", mediaDir(), "--frames", std::to_string(kFrame), "--png",
                                 dir, "--at", std::to_string(kFrame), "--size", size});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const PngImage image = readPng(dir / pngName(kFrame));
    ASSERT_TRUE(image.loaded);
    const auto at = scale::layoutPicture(scale::ScaleMode::Sharp, width, height, 800, 600);
    const auto shown = playerPicture(source, at);
    const auto across = referenceWeights(800, at.upscale, at.width);
    const auto down = referenceWeights(600, at.upscale, at.height);
    int differing = 0;
    int worst = 0;
    for (int y = 0; y < at.height; ++y) {
      for (int x = 0; x < at.width; ++x) {
        const uint32_t pixel = image.at(at.x + x, at.y + y);
        differing += pixel != shown[y * at.width + x];
        for (int shift : {16, 8, 0}) {
          double value = 0;
          for (const auto& [sy, wy] : down[y]) {
            for (const auto& [sx, wx] : across[x]) {
              value += wy * wx * ((source.rgb(sx, sy) >> shift) & 255);
            }
          }
          const double got = (pixel >> shift) & 255;
          worst = std::max(worst, static_cast<int>(std::ceil(std::abs(got - value))));
        }
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_LE(worst, 2);
  }
}

class SizedVideoTest : public CaptureTest {
 protected:
  void SetUp() override {
    if (!onPath("ffmpeg") || !onPath("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    CaptureTest::SetUp();
  }
};

TEST_F(SizedVideoTest, AnMkvHoldsTheSameScaledPixelsAsThePngFrames) {
  constexpr int kFrames = 6;
  const auto video = output("show.mkv");
  const auto png = output("png");
  const auto run = runCapture({"--dir", mediaDir(), "--frames", std::to_string(kFrames), "--png",
                               png, "--video", video, "--size", "1280x720"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto decoded = runProgram(
      "ffmpeg", {"-v", "error", "-i", video, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  constexpr size_t kFrameBytes = 1280 * 720 * 3;
  ASSERT_EQ(decoded.out.size(), kFrames * kFrameBytes);
  for (int frame = 1; frame <= kFrames; ++frame) {
    const PngImage image = readPng(png / pngName(frame));
    ASSERT_TRUE(image.loaded);
    ASSERT_EQ(image.rgb.size(), kFrameBytes);
    EXPECT_EQ(
        std::memcmp(image.rgb.data(), decoded.out.data() + (frame - 1) * kFrameBytes, kFrameBytes),
        0)
        << "frame " << frame;
  }
}

// x264 writes its settings into the stream, where they can be read back.
std::string x264Settings(const std::filesystem::path& video) {
  const auto bytes = readBytes(video);
  const std::string text(bytes.begin(), bytes.end());
  const size_t start = text.find("x264 - core");
  return start == std::string::npos ? "" : text.substr(start, text.find('\0', start) - start);
}

TEST_F(SizedVideoTest, AnMp4HasTheSizeAndTheCrfAndPresetAskedForTunedForAnimation) {
  const auto video = output("show.mp4");
  const auto run = runCapture({"--dir", mediaDir(), "--frames", "10", "--video", video, "--size",
                               "1280x720", "--crf", "21.5", "--preset", "slow"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto probe = runProgram("ffprobe", {"-v", "error", "-show_entries", "stream=width,height",
                                            "-of", "compact=p=0", video});
  EXPECT_NE(probe.out.find("width=1280|height=720"), std::string::npos) << probe.out;
  const std::string settings = x264Settings(video);
  EXPECT_NE(settings.find(" crf=21.5 "), std::string::npos) << settings;
  EXPECT_NE(settings.find(" subme=8 "), std::string::npos) << settings;           // slow
  EXPECT_NE(settings.find(" psy_rd=0.40:0.00 "), std::string::npos) << settings;  // animation
}

}  // namespace
}  // namespace capture_test
