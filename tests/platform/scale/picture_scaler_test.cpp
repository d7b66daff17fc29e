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

using sdl::PictureLayout;
using sdl::ScaleMode;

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

// One channel of the picture enlarged `factor` times by nearest neighbour,
// then sampled linearly at output pixel (x, y)'s centre, in real numbers.
double enlargedThenLinear(const std::vector<uint32_t>& source, int channel, int x, int y,
                          const PictureLayout& layout) {
  const auto position = [&](int out, int size, int picture) {
    const double enlarged = double(picture) * layout.upscale;
    const double u = (out + 0.5) * enlarged / size - 0.5;
    return std::clamp(u, 0.0, enlarged - 1);
  };
  const double u = position(x, layout.width, kSourceWidth);
  const double v = position(y, layout.height, kSourceHeight);
  const auto sample = [&](int i, int j) {
    const int column = std::min(i, kSourceWidth * layout.upscale - 1) / layout.upscale;
    const int row = std::min(j, kSourceHeight * layout.upscale - 1) / layout.upscale;
    return double(byteOf(source[row * kSourceWidth + column], channel));
  };
  const int i = static_cast<int>(std::floor(u));
  const int j = static_cast<int>(std::floor(v));
  const double fu = u - i;
  const double fv = v - j;
  return (sample(i, j) * (1 - fu) + sample(i + 1, j) * fu) * (1 - fv) +
         (sample(i, j + 1) * (1 - fu) + sample(i + 1, j + 1) * fu) * fv;
}

uint32_t nearest(const std::vector<uint32_t>& source, int x, int y, const PictureLayout& layout) {
  const int column = (2 * x + 1) * kSourceWidth / (2 * layout.width);
  const int row = (2 * y + 1) * kSourceHeight / (2 * layout.height);
  return source[row * kSourceWidth + column];
}

// Scales into the middle of a larger buffer of guard pixels and checks that
// nothing outside the rectangle was written.
std::vector<uint32_t> scaled(const std::vector<uint32_t>& source, const PictureLayout& layout) {
  const int pitch = layout.width + 2 * kMargin;
  std::vector<uint32_t> buffer(static_cast<size_t>(pitch) * (layout.height + 2 * kMargin), kGuard);
  sdl::PictureScaler scaler;
  scaler.prepare(kSourceWidth, kSourceHeight, layout);
  scaler.scale(source.data(), kSourceWidth, &buffer[kMargin * pitch + kMargin], pitch);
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
  PictureLayout layout = sdl::layoutPicture(mode, width, height, kSourceWidth, kSourceHeight);
  layout.x = layout.y = 0;
  return layout;
}

// Sharp is the same as enlarging by the whole factor and then filtering
// linearly, computed here in real numbers: at most the rounding of two 8-bit
// steps and of 8-bit weights away. Every path of the scaler is crossed:
// enlarging, shrinking, exact and odd sizes.
TEST(PictureScaler, SharpIsEnlargedThenLinear) {
  const auto source = noise(kSourceWidth, kSourceHeight, 7);
  for (const auto& [width, height] :
       {std::pair{48, 36}, {72, 54}, {88, 66}, {30, 22}, {47, 30}, {40, 61}, {161, 121}}) {
    const PictureLayout layout = layoutFor(ScaleMode::Sharp, width, height);
    SCOPED_TRACE(testing::Message()
                 << layout.width << "x" << layout.height << " from factor " << layout.upscale);
    const auto picture = scaled(source, layout);
    int worst = 0;
    for (int y = 0; y < layout.height; ++y) {
      for (int x = 0; x < layout.width; ++x) {
        for (int channel = 0; channel < 4; ++channel) {
          const double expected = layout.linear ? enlargedThenLinear(source, channel, x, y, layout)
                                                : byteOf(nearest(source, x, y, layout), channel);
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

// Scaled 1.2 times, every source row stands as high as the others give or
// take less than half an output row with the sharp rule, while
// nearest-neighbour gives some rows two output rows and others one.
TEST(PictureScaler, SharpRowsStandEquallyHigh) {
  for (const auto& [mode, spread] : {std::pair{ScaleMode::Sharp, 0.5}, {ScaleMode::Nearest, 1.0}}) {
    const auto rows =
        sdl::scaleTaps(600, 720, mode == ScaleMode::Sharp ? 2 : 1, mode == ScaleMode::Sharp);
    std::vector<double> height(600, 0);
    for (const sdl::ScaleTap& row : rows) {
      height[row.first] += (256 - row.weight) / 256.0;
      height[row.second] += row.weight / 256.0;
    }
    const auto [low, high] = std::minmax_element(height.begin() + 1, height.end() - 1);
    EXPECT_GE(*low, 1.0);
    EXPECT_NEAR(*high - *low, spread, 0.2) << static_cast<int>(mode);
  }
}

}  // namespace
