// The H.264 video's colours: the capture's own conversion to limited-range
// Y'CbCr 4:2:0 against a reference computed here from the standards'
// formulas in exact fractions, and the video as a player sees it: tagged
// with its matrix in the stream and the container, and decoded by those
// tags back to the PNG capture within what 4:2:0 loses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "bench/sample_folder.h"
#include "programs/capture/sharp_scaler.h"
#include "programs/capture/yuv_frame.h"
#include "tests/programs/capture/capture_fixture.h"
#include "tests/programs/capture/media_readers.h"
#include "tests/programs/capture/tool_runner.h"

namespace capture_test {
namespace {

using capture::ColourMatrix;

// The nearest whole number to numerator / denominator (denominator > 0),
// halves to even.
int64_t nearestToEven(int64_t numerator, int64_t denominator) {
  int64_t floor = numerator / denominator;
  int64_t rest = numerator % denominator;
  if (rest < 0) {
    --floor;
    rest += denominator;
  }
  if (2 * rest > denominator || (2 * rest == denominator && floor % 2 != 0)) return floor + 1;
  return floor;
}

// Kr and Kb as fractions over `unit`: Kg = 1 - Kr - Kb.
struct Coefficients {
  int64_t kr, kb, unit;
};
Coefficients coefficientsOf(ColourMatrix matrix) {
  return matrix == ColourMatrix::Bt709 ? Coefficients{2126, 722, 10000}
                                       : Coefficients{299, 114, 1000};
}

// The standards' formulas, Y' = Kr R + Kg G + Kb B on 0..255,
// Y = 16 + 219 Y' / 255, Cb = 128 + 224 (B - Y') / (255 * 2 (1 - Kb)),
// Cr likewise, chroma from the mean of each 2 x 2 block, all as fractions.
capture::YuvFrame referenceYuv(const capture::RgbFrame& rgb, ColourMatrix matrix) {
  const auto [kr, kb, unit] = coefficientsOf(matrix);
  const int64_t kg = unit - kr - kb;
  const auto lumaTimesUnit = [&](const uint8_t* p) { return kr * p[0] + kg * p[1] + kb * p[2]; };
  capture::YuvFrame out;
  out.width = rgb.width;
  out.height = rgb.height;
  const size_t pixels = static_cast<size_t>(rgb.width) * rgb.height;
  out.planes.resize(pixels * 3 / 2);
  for (int y = 0; y < rgb.height; ++y) {
    for (int x = 0; x < rgb.width; ++x) {
      out.planes[static_cast<size_t>(y) * rgb.width + x] =
          static_cast<uint8_t>(16 + nearestToEven(219 * lumaTimesUnit(rgb.at(x, y)), 255 * unit));
    }
  }
  for (int y = 0; y < rgb.height / 2; ++y) {
    for (int x = 0; x < rgb.width / 2; ++x) {
      // Sums over the block of (B - Y') * unit and (R - Y') * unit.
      int64_t blue = 0, red = 0;
      for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        const uint8_t* p = rgb.at(2 * x + dx, 2 * y + dy);
        blue += unit * p[2] - lumaTimesUnit(p);
        red += unit * p[0] - lumaTimesUnit(p);
      }
      // 224 (sum / 4 / unit) / (255 * 2 (unit - K) / unit)
      const size_t at = static_cast<size_t>(y) * (rgb.width / 2) + x;
      out.planes[pixels + at] =
          static_cast<uint8_t>(128 + nearestToEven(224 * blue, 4 * 255 * 2 * (unit - kb)));
      out.planes[pixels * 5 / 4 + at] =
          static_cast<uint8_t>(128 + nearestToEven(224 * red, 4 * 255 * 2 * (unit - kr)));
    }
  }
  return out;
}

capture::RgbFrame randomFrame(int width, int height, uint32_t seed) {
  capture::RgbFrame frame;
  frame.width = width;
  frame.height = height;
  frame.rgb.resize(static_cast<size_t>(width) * height * 3);
  std::mt19937 random(seed);
  for (auto& byte : frame.rgb) byte = static_cast<uint8_t>(random());
  return frame;
}

TEST(YuvConversionTest, EveryLevelIsTheStandardsFormulaRoundedToTheNearest) {
  // Each rounding over every sum it can be given.
  for (const ColourMatrix matrix : {ColourMatrix::Bt601, ColourMatrix::Bt709}) {
    const auto [kr, kb, unit] = coefficientsOf(matrix);
    const int64_t numerators[3] = {219, 28, 28};
    const int64_t denominators[3] = {255 * unit, 255 * (unit - kb), 255 * (unit - kr)};
    for (int plane = 0; plane < 3; ++plane) {
      SCOPED_TRACE(testing::Message()
                   << "matrix " << static_cast<int>(matrix) << " plane " << plane);
      int wrong = 0, ties = 0;
      for (int32_t s = 0; s <= capture::largestSum(matrix, plane); ++s) {
        const int64_t exact = 16 + nearestToEven(numerators[plane] * s, denominators[plane]);
        wrong += capture::roundedLevel(matrix, plane, s) != exact;
        ties += (2 * numerators[plane] * s) % denominators[plane] == 0 &&
                (numerators[plane] * s) % denominators[plane] != 0;
      }
      EXPECT_EQ(wrong, 0);
      // Luma's sums include halfway ones, which went to even; chroma's have none.
      if (plane == 0) {
        EXPECT_GT(ties, 0);
      }
    }
  }
}

TEST(YuvConversionTest, FramesMatchTheReferenceConversionExactly) {
  capture::RgbFrame extremes;  // black, white, the primaries and their mixes
  extremes.width = 16;
  extremes.height = 2;
  for (int i = 0; i < 32; ++i) {
    const int corner = (i / 2) % 8;
    for (int c = 0; c < 3; ++c) extremes.rgb.push_back((corner >> c) & 1 ? 255 : 0);
  }
  for (const ColourMatrix matrix : {ColourMatrix::Bt601, ColourMatrix::Bt709}) {
    for (const capture::RgbFrame& frame :
         {extremes, randomFrame(2, 2, 1), randomFrame(36, 10, 2), randomFrame(800, 600, 3)}) {
      SCOPED_TRACE(testing::Message()
                   << frame.width << "x" << frame.height << " matrix " << static_cast<int>(matrix));
      capture::YuvFrame converted;
      capture::convertToYuv420(frame, matrix, converted);
      const capture::YuvFrame expected = referenceYuv(frame, matrix);
      ASSERT_EQ(converted.planes.size(), expected.planes.size());
      EXPECT_EQ(converted.planes, expected.planes);
    }
  }
  // A picture inside black borders, its edges off the 2 x 2 blocks: only
  // the picture is converted, the same bytes come out.
  capture::RgbFrame framed = randomFrame(36, 10, 4);
  const capture::FrameArea picture{3, 1, 29, 7};
  for (int y = 0; y < framed.height; ++y) {
    for (int x = 0; x < framed.width; ++x) {
      const bool inside = x >= picture.left && x < picture.left + picture.width &&
                          y >= picture.top && y < picture.top + picture.height;
      if (!inside) std::fill_n(framed.rgb.begin() + 3 * (y * framed.width + x), 3, 0);
    }
  }
  for (const ColourMatrix matrix : {ColourMatrix::Bt601, ColourMatrix::Bt709}) {
    capture::YuvFrame converted;
    capture::convertToYuv420(framed, matrix, converted, picture);
    EXPECT_EQ(converted.planes, referenceYuv(framed, matrix).planes);
  }
  // Limited range at the extremes: black 16/128/128, white 235/128/128.
  capture::YuvFrame converted;
  capture::convertToYuv420(extremes, ColourMatrix::Bt709, converted);
  EXPECT_EQ(converted.planes[0], 16);
  EXPECT_EQ(converted.planes[14], 235);
  EXPECT_EQ(converted.planes[32], 128);
  EXPECT_EQ(converted.planes[32 + 7], 128);
  EXPECT_EQ(converted.planes[32 + 8 + 7], 128);
}

TEST(YuvConversionTest, ImagesScaledAndConvertedInOnePassAreTheirRgbFramesConverted) {
  // Composed images in either byte order, straight from their pixels and
  // through the sharp scaler two rows at a time: the same bytes as the
  // reference conversion of their RGB frames. The sizes take each of the
  // scaler's paths, and put the picture's edges on and off the 2 x 2 blocks
  // (1282 x 720: the picture 161 from the left; 1280 x 962: 1 from the top).
  std::mt19937 random(5);
  std::vector<uint32_t> pixels(800 * 600);
  for (const bool redHigh : {true, false}) {
    for (const char* size :
         {"800x600", "1920x1080", "1282x720", "1280x962", "1600x1200", "640x480"}) {
      int width = 0, height = 0;
      ASSERT_EQ(std::sscanf(size, "%dx%d", &width, &height), 2);
      const capture::SharpScaler scaler(800, 600, width, height);
      const ColourMatrix matrix = capture::colourMatrixFor(width, height);
      capture::SharpScaler::Scratch scratch;
      capture::YuvFrame scaled;
      // Twice with the same frame and scratch, as a frame thread does: the
      // second image is a different one.
      for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(testing::Message() << size << " red high " << redHigh << " frame " << frame);
        for (uint32_t& pixel : pixels) pixel = random() & 0xFFFFFF;
        const headless::Image image{800, 600, pixels.data(), redHigh};
        capture::RgbFrame rgb;
        scaler.scale(image, rgb, scratch);
        scaler.scale(image, matrix, scaled, scratch);
        EXPECT_EQ(scaled.planes, referenceYuv(rgb, matrix).planes);
        if (width == 800) {
          capture::YuvFrame direct;
          capture::convertToYuv420(image, matrix, direct);
          EXPECT_EQ(direct.planes, scaled.planes);
        }
      }
    }
  }
}

TEST(YuvConversionTest, EveryColourConvertsToTheReferenceLevels) {
  // Each of the 2^24 colours once, in either byte order: every luma sum a
  // pixel can have (the halfway ones among them), through the vector lanes
  // (4096 wide) and through the plain code alone (2 wide, below one step).
  std::vector<uint32_t> pixels(size_t{1} << 24);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i);
  for (const int width : {4096, 2}) {
    for (const bool redHigh : {true, false}) {
      const headless::Image image{width, static_cast<int>(pixels.size() / width), pixels.data(),
                                  redHigh};
      capture::RgbFrame rgb;
      rgb.assign(image);
      for (const ColourMatrix matrix : {ColourMatrix::Bt601, ColourMatrix::Bt709}) {
        SCOPED_TRACE(testing::Message() << width << " wide, red high " << redHigh << ", matrix "
                                        << static_cast<int>(matrix));
        capture::YuvFrame converted;
        capture::convertToYuv420(image, matrix, converted);
        EXPECT_TRUE(converted.planes == referenceYuv(rgb, matrix).planes);
      }
    }
  }
}

TEST(YuvConversionTest, HdAndLargerTakeBt709AndSmallerBt601) {
  EXPECT_EQ(capture::colourMatrixFor(800, 600), ColourMatrix::Bt601);
  EXPECT_EQ(capture::colourMatrixFor(1278, 718), ColourMatrix::Bt601);
  EXPECT_EQ(capture::colourMatrixFor(1280, 600), ColourMatrix::Bt709);
  EXPECT_EQ(capture::colourMatrixFor(1000, 720), ColourMatrix::Bt709);
  EXPECT_EQ(capture::colourMatrixFor(3840, 2160), ColourMatrix::Bt709);
}

class ColourVideoTest : public CaptureTest {
 protected:
  void SetUp() override {
    if (!onPath("ffmpeg") || !onPath("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    CaptureTest::SetUp();
  }
};

std::string probeColours(const std::filesystem::path& file) {
  return runProgram(
             "ffprobe",
             {"-v", "error", "-select_streams", "v", "-show_entries",
              "stream=color_range,color_space,color_transfer,color_primaries,chroma_location",
              "-of", "compact=p=0", file.string()})
      .out;
}

// One decoded frame (1-based) of the video as raw bytes of `pixels`
// (ffmpeg's name), converted by the video's own tags where it converts.
std::string decodedFrame(const std::filesystem::path& video, int frame, const char* pixels) {
  const std::string select = "select=eq(n\\," + std::to_string(frame - 1) + ")";
  return runProgram("ffmpeg", {"-v", "error", "-i", video.string(), "-vf", select, "-frames:v", "1",
                               "-f", "rawvideo", "-pix_fmt", pixels, "-"})
      .out;
}

// Frames first to first + count - 1 the same way, one after another.
std::string decodedFrames(const std::filesystem::path& video, int first, int count,
                          const char* pixels) {
  const std::string select = "select=between(n\\," + std::to_string(first - 1) + "\\," +
                             std::to_string(first + count - 2) + ")";
  return runProgram("ffmpeg", {"-v", "error", "-i", video.string(), "-vf", select, "-fps_mode",
                               "passthrough", "-f", "rawvideo", "-pix_fmt", pixels, "-"})
      .out;
}

double rmsError(const std::vector<uint8_t>& a, const std::string& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = a[i] - static_cast<uint8_t>(b[i]);
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<double>(a.size()));
}

// The reference conversion undone with each chroma sample spread over its
// block: what 4:2:0 alone loses, as RGB.
std::vector<uint8_t> backToRgb(const capture::YuvFrame& yuv, ColourMatrix matrix) {
  const auto [kr, kb, unit] = coefficientsOf(matrix);
  const double r = static_cast<double>(kr) / unit, b = static_cast<double>(kb) / unit;
  const double g = 1 - r - b;
  const size_t pixels = static_cast<size_t>(yuv.width) * yuv.height;
  std::vector<uint8_t> rgb;
  for (int y = 0; y < yuv.height; ++y) {
    for (int x = 0; x < yuv.width; ++x) {
      const size_t at = static_cast<size_t>(y / 2) * (yuv.width / 2) + x / 2;
      const double luma = (yuv.planes[static_cast<size_t>(y) * yuv.width + x] - 16) * 255.0 / 219;
      const double cb = (yuv.planes[pixels + at] - 128) * 255.0 / 224 * 2 * (1 - b);
      const double cr = (yuv.planes[pixels * 5 / 4 + at] - 128) * 255.0 / 224 * 2 * (1 - r);
      const double red = luma + cr, blue = luma + cb;
      const double green = (luma - r * red - b * blue) / g;
      for (const double c : {red, green, blue}) {
        rgb.push_back(static_cast<uint8_t>(std::clamp(std::nearbyint(c), 0.0, 255.0)));
      }
    }
  }
  return rgb;
}

TEST_F(ColourVideoTest, AnMp4IsTaggedWithItsMatrixAndDecodesByTheTagsToThePngCapture) {
  constexpr int kFrame = 800;  // the pictures in full
  // The frames up to it whose planes are checked: at 1280 x 720 each is a
  // pipe's worth, lent to ffmpeg's pipe rather than copied.
  constexpr int kChecked = 24;
  constexpr int kFirstChecked = kFrame - kChecked + 1;
  // The sample media's pictures, in saturated colours where matrices differ.
  const auto sampleMedia = output("sample");
  bench::writeSampleFolder(sampleMedia);
  ASSERT_TRUE(std::filesystem::exists(sampleMedia / "ka.jp"));
  struct Case {
    const char* size;
    ColourMatrix matrix;
    const char* tags;
  };
  for (const Case& c :
       {Case{"800x600", ColourMatrix::Bt601,
             "color_range=tv|color_space=smpte170m|color_transfer=smpte170m|"
             "color_primaries=smpte170m|chroma_location=center"},
        Case{"1280x720", ColourMatrix::Bt709,
             "color_range=tv|color_space=bt709|color_transfer=bt709|color_primaries=bt709|"
             "chroma_location=center"}}) {
    SCOPED_TRACE(c.size);
    const auto video = output(std::string("show-") + c.size + ".mp4");
    const auto png = output(std::string("png-") + c.size);
    // --crf 0: lossless, so the stream holds the capture's conversion as it was.
    const auto run = runCapture({"--dir", mediaDir(), "--frames", std::to_string(kFrame), "--size",
                                 c.size, "--png", png.string(), "--at",
                                 std::to_string(kFirstChecked) + "-" + std::to_string(kFrame),
                                 "--video", video.string(), "--crf", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The tags, in the container and in the bare H.264 stream.
    EXPECT_NE(probeColours(video).find(c.tags), std::string::npos) << probeColours(video);
    const auto stream = output(std::string("stream-") + c.size + ".h264");
    runProgram("ffmpeg", {"-v", "error", "-i", video.string(), "-c:v", "copy", "-f", "h264",
                          stream.string()});
    EXPECT_NE(probeColours(stream).find(c.tags), std::string::npos) << probeColours(stream);
    const auto bytes = readBytes(video);
    const std::string container(bytes.begin(), bytes.end());
    EXPECT_NE(container.find("colrnclx"), std::string::npos);

    // Each frame's planes: the reference conversion of its PNG.
    const std::string planes = decodedFrames(video, kFirstChecked, kChecked, "yuv420p");
    PngImage image;
    capture::YuvFrame expected;
    for (int frame = kFirstChecked; frame <= kFrame; ++frame) {
      SCOPED_TRACE(frame);
      image = readPng(png / ("frame-000" + std::to_string(frame) + ".png"));
      ASSERT_TRUE(image.loaded);
      capture::RgbFrame captured;
      captured.width = image.width;
      captured.height = image.height;
      captured.rgb = image.rgb;
      expected = referenceYuv(captured, c.matrix);
      const size_t at = expected.planes.size() * static_cast<size_t>(frame - kFirstChecked);
      ASSERT_GE(planes.size(), at + expected.planes.size());
      EXPECT_TRUE(std::equal(expected.planes.begin(), expected.planes.end(), planes.begin() + at,
                             [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
    }

    // Decoded by its tags, as a player does: off the PNG by about what 4:2:0
    // itself takes away (ffmpeg's own chroma upsampling and rounding add a
    // little: 3.93 against 3.81 levels RMS at 800x600, 2.79 against 2.67 at
    // 1280x720); by the other matrix, clearly off (8.6 and 7.2).
    const std::vector<uint8_t> spread = backToRgb(expected, c.matrix);
    const double subsampling = rmsError(image.rgb, std::string(spread.begin(), spread.end()));
    const double byTags = rmsError(image.rgb, decodedFrame(video, kFrame, "rgb24"));
    const ColourMatrix other =
        c.matrix == ColourMatrix::Bt709 ? ColourMatrix::Bt601 : ColourMatrix::Bt709;
    const std::vector<uint8_t> wrong = backToRgb(expected, other);
    const double byOther = rmsError(image.rgb, std::string(wrong.begin(), wrong.end()));
    EXPECT_LE(byTags, subsampling * 1.1 + 0.5) << "4:2:0 alone: " << subsampling;
    EXPECT_GT(byOther, 2 * byTags) << "by tags: " << byTags;
  }
}

}  // namespace
}  // namespace capture_test
