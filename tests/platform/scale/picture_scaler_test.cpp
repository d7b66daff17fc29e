#include "platform/scale/picture_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using scale::PictureLayout;
using scale::ScaleMode;

constexpr int kSourceWidth = 40;
constexpr int kSourceHeight = 30;
constexpr uint32_t kGuard = 0xDEADBEEF;
constexpr int kMargin = 3;

std::vector<uint32_t> noise(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (uint32_t& pixel : pixels) pixel = random();
  return pixels;
}

uint8_t byteOf(uint32_t pixel, int channel) {
  return static_cast<uint8_t>(pixel >> (8 * channel));
}

// The weights of one axis by the sharp rule itself, in real numbers: the
// source enlarged `factor` times, then a triangle around each output pixel's
// centre one enlarged pixel wide either side, or one output pixel where the
// output is smaller than the source; cut at the edges and normalised.
std::vector<std::vector<double>> ruleWeights(int source, int target, int factor) {
  const int enlarged = source * factor;
  const double radius = std::max(1.0, double(source) / target);
  std::vector<std::vector<double>> all(target, std::vector<double>(source, 0.0));
  for (int x = 0; x < target; ++x) {
    const double centre = (x + 0.5) * enlarged / target;
    double total = 0;
    for (int i = 0; i < enlarged; ++i) {
      const double w = std::max(0.0, 1 - std::abs(i + 0.5 - centre) / radius);
      all[x][i / factor] += w;
      total += w;
    }
    for (double& w : all[x]) w /= total;
  }
  return all;
}

uint32_t nearest(const std::vector<uint32_t>& source, int x, int y, const PictureLayout& layout) {
  const int column = (2 * x + 1) * kSourceWidth / (2 * layout.width);
  const int row = (2 * y + 1) * kSourceHeight / (2 * layout.height);
  return source[row * kSourceWidth + column];
}

// Scales a source of width x height (by default the tests' own) into the
// middle of a larger buffer of guard pixels and checks that nothing outside
// the rectangle was written. The rows start at every alignment in turn.
std::vector<uint32_t> scaled(const std::vector<uint32_t>& source, const PictureLayout& layout,
                             scale::Kernels kernels = scale::fastestKernels(),
                             int width = kSourceWidth, int height = kSourceHeight) {
  const int pitch = layout.width + 2 * kMargin;
  std::vector<uint32_t> buffer(static_cast<size_t>(pitch) * (layout.height + 2 * kMargin), kGuard);
  scale::PictureScaler scaler(kernels);
  scaler.prepare(width, height, layout);
  scaler.scale(source.data(), width, &buffer[kMargin * pitch + kMargin], pitch);
  std::vector<uint32_t> picture;
  for (int y = -kMargin; y < layout.height + kMargin; ++y) {
    for (int x = -kMargin; x < layout.width + kMargin; ++x) {
      const uint32_t pixel = buffer[(y + kMargin) * pitch + x + kMargin];
      const bool inside = x >= 0 && y >= 0 && x < layout.width && y < layout.height;
      if (inside) {
        picture.push_back(pixel);
      } else {
        EXPECT_EQ(pixel, kGuard) << "written outside at " << x << ", " << y;
      }
    }
  }
  return picture;
}

PictureLayout layoutFor(ScaleMode mode, int width, int height) {
  PictureLayout layout = scale::layoutPicture(mode, width, height, kSourceWidth, kSourceHeight);
  layout.x = layout.y = 0;
  return layout;
}

// Sharp is the rule's filter, computed here in real numbers: at most the
// rounding of two 8-bit passes and of their weights in 256ths away. Every
// path of the scaler is crossed: enlarging (two taps), exact and odd sizes,
// and reductions (more taps, up to nine at a quarter).
TEST(PictureScaler, SharpIsTheRulesTriangleFilter) {
  const auto source = noise(kSourceWidth, kSourceHeight, 7);
  for (const auto& [width, height] : {std::pair{48, 36},
                                      {72, 54},
                                      {88, 66},
                                      {30, 22},
                                      {47, 35},
                                      {41, 61},
                                      {161, 121},
                                      {20, 15},
                                      {10, 8}}) {
    const PictureLayout layout = layoutFor(ScaleMode::Sharp, width, height);
    SCOPED_TRACE(testing::Message()
                 << layout.width << "x" << layout.height << " from factor " << layout.upscale);
    ASSERT_TRUE(layout.linear);
    const auto across = ruleWeights(kSourceWidth, layout.width, layout.upscale);
    const auto down = ruleWeights(kSourceHeight, layout.height, layout.upscale);
    const auto picture = scaled(source, layout);
    int worst = 0;
    for (int y = 0; y < layout.height; ++y) {
      for (int x = 0; x < layout.width; ++x) {
        for (int channel = 0; channel < 4; ++channel) {
          double expected = 0;
          for (int j = 0; j < kSourceHeight; ++j) {
            for (int i = 0; i < kSourceWidth; ++i) {
              expected += down[y][j] * across[x][i] * byteOf(source[j * kSourceWidth + i], channel);
            }
          }
          const int got = byteOf(picture[y * layout.width + x], channel);
          worst = std::max(worst, static_cast<int>(std::ceil(std::abs(got - expected))));
        }
      }
    }
    EXPECT_LE(worst, 2);
  }
}

TEST(PictureScaler, NearestAndIntegerCopyPixelsExactly) {
  const auto source = noise(kSourceWidth, kSourceHeight, 8);
  for (const auto& [mode, width, height] : {std::tuple{ScaleMode::Nearest, 48, 36},
                                            {ScaleMode::Nearest, 52, 39},
                                            {ScaleMode::Nearest, 33, 25},
                                            {ScaleMode::Integer, 80, 60},
                                            {ScaleMode::Integer, 130, 95},
                                            {ScaleMode::Sharp, 40, 30},
                                            {ScaleMode::Sharp, 120, 90}}) {
    const PictureLayout layout = layoutFor(mode, width, height);
    ASSERT_FALSE(layout.linear);
    const auto picture = scaled(source, layout);
    for (int y = 0; y < layout.height; ++y) {
      for (int x = 0; x < layout.width; ++x) {
        ASSERT_EQ(picture[y * layout.width + x], nearest(source, x, y, layout))
            << x << ", " << y << " of " << layout.width << "x" << layout.height;
      }
    }
  }
}

// The scaler's arithmetic in plain integers, straight from the taps: each
// source row across, then the rows down, each byte the sum of its taps'
// bytes times their weights, plus 128, over 256.
std::vector<uint32_t> integerReference(const std::vector<uint32_t>& source, int width, int height,
                                       const PictureLayout& layout) {
  const auto weigh = [](const scale::Taps& taps, auto pixel) {
    uint32_t out = 0;
    for (int channel = 0; channel < 4; ++channel) {
      int sum = 128;
      for (size_t t = 0; t < taps.weights.size(); ++t) {
        sum += taps.weights[t] * byteOf(pixel(taps.first + static_cast<int>(t)), channel);
      }
      out |= static_cast<uint32_t>(sum >> 8) << (8 * channel);
    }
    return out;
  };
  const auto columns = scale::layoutTaps(width, layout.width, layout);
  const auto rows = scale::layoutTaps(height, layout.height, layout);
  std::vector<uint32_t> across(static_cast<size_t>(height) * layout.width);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < layout.width; ++x) {
      across[y * layout.width + x] =
          weigh(columns[x], [&](int i) { return source[y * width + i]; });
    }
  }
  std::vector<uint32_t> picture(static_cast<size_t>(layout.width) * layout.height);
  for (int y = 0; y < layout.height; ++y) {
    for (int x = 0; x < layout.width; ++x) {
      picture[y * layout.width + x] =
          weigh(rows[y], [&](int j) { return across[j * layout.width + x]; });
    }
  }
  return picture;
}

// The picture as a caller that reads each row at once gets it: row by row,
// each starting one pixel further on than the last, up to eight.
std::vector<uint32_t> scaledByRows(const std::vector<uint32_t>& source, const PictureLayout& layout,
                                   scale::Kernels kernels, int width) {
  scale::PictureScaler scaler(kernels);
  scaler.prepare(width, static_cast<int>(source.size()) / width, layout);
  std::vector<uint32_t> picture;
  std::vector<uint32_t> row(layout.width + 8);
  for (int y = 0; y < layout.height; ++y) {
    uint32_t* start = row.data() + y % 8;
    scaler.scaleRow(source.data(), width, y, start);
    picture.insert(picture.end(), start, start + layout.width);
  }
  return picture;
}

// Every form of the hot loops (the baseline and, where the processor has it,
// AVX2) gives the integer reference's bytes exactly, whether the picture is
// streamed whole or taken row by row, and whatever the path:
// enlargements whose pairs fit the AVX2 windows and ones too close to the
// source's size for them, rows narrower than a window, reductions, nearest,
// and the player's own 800x600 on a 1920x1080 screen.
TEST(PictureScaler, EveryKernelGivesTheIntegerReferencesBytes) {
  struct Case {
    ScaleMode mode;
    int sourceWidth, sourceHeight, width, height;
  };
  std::vector<scale::Kernels> kernels{scale::Kernels::Baseline};
  if (scale::fastestKernels() != scale::Kernels::Baseline)
    kernels.push_back(scale::fastestKernels());
  for (const Case& c : {Case{ScaleMode::Sharp, 40, 30, 72, 54},
                        {ScaleMode::Sharp, 40, 30, 47, 35},
                        {ScaleMode::Sharp, 40, 30, 161, 121},
                        {ScaleMode::Sharp, 37, 29, 101, 79},
                        {ScaleMode::Sharp, 7, 5, 13, 9},
                        {ScaleMode::Sharp, 40, 30, 30, 22},
                        {ScaleMode::Nearest, 40, 30, 52, 39},
                        {ScaleMode::Sharp, 800, 600, 1920, 1080}}) {
    const auto source = noise(c.sourceWidth, c.sourceHeight, 9);
    PictureLayout layout =
        scale::layoutPicture(c.mode, c.width, c.height, c.sourceWidth, c.sourceHeight);
    layout.x = layout.y = 0;
    const auto expected = integerReference(source, c.sourceWidth, c.sourceHeight, layout);
    for (const scale::Kernels form : kernels) {
      SCOPED_TRACE(testing::Message()
                   << c.sourceWidth << "x" << c.sourceHeight << " to " << layout.width << "x"
                   << layout.height << ", kernels " << static_cast<int>(form));
      // The whole picture streamed, and row by row through the cache.
      for (const bool byRows : {false, true}) {
        const auto picture = byRows ? scaledByRows(source, layout, form, c.sourceWidth)
                                    : scaled(source, layout, form, c.sourceWidth, c.sourceHeight);
        ASSERT_EQ(picture.size(), expected.size());
        const auto differs = std::mismatch(picture.begin(), picture.end(), expected.begin()).first;
        const auto at = static_cast<int>(differs - picture.begin());
        EXPECT_TRUE(differs == picture.end())
            << (byRows ? "row by row" : "whole") << ": first different pixel at "
            << at % layout.width << ", " << at / layout.width;
      }
    }
  }
}

// How high each source row stands, in output rows, by its taps' weights.
std::vector<double> rowHeights(const std::vector<scale::Taps>& rows, int source) {
  std::vector<double> height(source, 0);
  for (const scale::Taps& row : rows) {
    for (size_t t = 0; t < row.weights.size(); ++t) height[row.first + t] += row.weights[t] / 256.0;
  }
  return height;
}

// Scaled 1.2 times, every source row stands as high as the others give or
// take a third of an output row with the sharp rule, while nearest-neighbour
// gives some rows two output rows and others one. Reduced to a quarter, every
// source row still counts, a quarter of a row each.
TEST(PictureScaler, SharpRowsStandEquallyHigh) {
  struct Case {
    ScaleMode mode;
    int area;  // height; the width keeps 4:3
    double lowest, highest;
  };
  for (const Case& c :
       {Case{ScaleMode::Sharp, 720, 1.0, 1.4}, Case{ScaleMode::Nearest, 720, 1.0, 2.0},
        Case{ScaleMode::Sharp, 150, 0.23, 0.27}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " at " << c.area);
    const PictureLayout layout = scale::layoutPicture(c.mode, c.area * 4 / 3, c.area, 800, 600);
    const auto height = rowHeights(scale::layoutTaps(600, layout.height, layout), 600);
    const auto [low, high] = std::minmax_element(height.begin() + 1, height.end() - 1);
    EXPECT_NEAR(*low, c.lowest, 0.02);
    EXPECT_NEAR(*high, c.highest, 0.07);
  }
}

}  // namespace
