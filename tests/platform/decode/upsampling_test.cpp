// Subsampled chroma: the pictures decode with the installed library's smooth
// upsampling. For 4:2:2 (and 4:2:0) that is, value for value, the triangle
// filter of libjpeg 6b, the library release the pictures were made for; for 4:4:0
// the installed library filters vertically where libjpeg 6b repeated each
// chroma row. libjpeg 6b's output is computed here from the planes the
// inverse DCT leaves (the same integer DCT in both), with its own upsampling
// and its own fixed-point colour conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/decode/jpeg.h"
#include "tests/support/jpeg_forge.h"

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace {

using decode::RgbImage;

// One component as the inverse DCT leaves it, before upsampling.
struct Plane {
  int h = 1, v = 1;           // sampling factors
  int width = 0, height = 0;  // samples that belong to the picture
  int stride = 0;
  std::vector<uint8_t> samples;
  int at(int x, int y) const { return samples[size_t(y) * stride + x]; }
};

struct Planes {
  int width = 0, height = 0;  // the picture's
  int maxH = 1, maxV = 1;
  std::vector<Plane> components;
};

Planes rawPlanes(const std::vector<uint8_t>& jpeg) {
  jpeg_decompress_struct in{};
  jpeg_error_mgr errors{};
  in.err = jpeg_std_error(&errors);  // our own files: an error is a bug and exits
  jpeg_create_decompress(&in);
  jpeg_mem_src(&in, jpeg.data(), jpeg.size());
  jpeg_read_header(&in, TRUE);
  in.raw_data_out = TRUE;
  in.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&in);
  Planes planes{
      int(in.image_width), int(in.image_height), in.max_h_samp_factor, in.max_v_samp_factor, {}};
  for (int c = 0; c < in.num_components; ++c) {
    const jpeg_component_info& info = in.comp_info[c];
    Plane plane;
    plane.h = info.h_samp_factor;
    plane.v = info.v_samp_factor;
    plane.width = int(info.downsampled_width);
    plane.height = int(info.downsampled_height);
    plane.stride = int(in.MCUs_per_row) * plane.h * DCTSIZE;
    plane.samples.resize(size_t(plane.stride) * in.total_iMCU_rows * plane.v * DCTSIZE);
    planes.components.push_back(std::move(plane));
  }
  for (JDIMENSION mcuRow = 0; in.output_scanline < in.output_height; ++mcuRow) {
    std::vector<std::vector<JSAMPROW>> rows(planes.components.size());
    std::vector<JSAMPARRAY> image;
    for (size_t c = 0; c < rows.size(); ++c) {
      Plane& plane = planes.components[c];
      const int count = plane.v * DCTSIZE;
      for (int r = 0; r < count; ++r) {
        rows[c].push_back(&plane.samples[(size_t(mcuRow) * count + r) * plane.stride]);
      }
      image.push_back(rows[c].data());
    }
    jpeg_read_raw_data(&in, image.data(), JDIMENSION(in.max_v_samp_factor * DCTSIZE));
  }
  jpeg_finish_decompress(&in);
  jpeg_destroy_decompress(&in);
  return planes;
}

// libjpeg 6b's h2v1 smooth upsampling: 3/4 of the nearest sample and
// 1/4 of the next nearest, rounding alternately down and up; the first and
// last columns repeat their sample.
int h2v1Smooth(const Plane& plane, int x, int row) {
  const int near = x / 2, far = x % 2 == 0 ? near - 1 : near + 1;
  if (far < 0 || far >= plane.width) return plane.at(near, row);
  return (3 * plane.at(near, row) + plane.at(far, row) + (x % 2 == 0 ? 1 : 2)) >> 2;
}

// Its h2v2 smooth upsampling: the same in both directions, in sixteenths,
// the edge rows standing in for the rows past them.
int h2v2Smooth(const Plane& plane, int x, int y) {
  const int nearRow = y / 2;
  const int farRow = std::clamp(y % 2 == 0 ? nearRow - 1 : nearRow + 1, 0, plane.height - 1);
  auto column = [&](int c) { return 3 * plane.at(c, nearRow) + plane.at(c, farRow); };
  const int near = x / 2, far = x % 2 == 0 ? near - 1 : near + 1;
  const int bias = x % 2 == 0 ? 8 : 7;
  if (far < 0 || far >= plane.width) return (4 * column(near) + bias) >> 4;
  return (3 * column(near) + column(far) + bias) >> 4;
}

// libjpeg 6b's upsampling of one component to the picture's size:
// smooth for h2v1 and h2v2 (when the component is over 2 samples wide), by
// repeating samples for any other whole factor, 1 x 2 among them.
std::vector<uint8_t> upsampleLibjpeg6b(const Plane& plane, const Planes& planes) {
  std::vector<uint8_t> full(size_t(planes.width) * planes.height);
  const int hx = planes.maxH / plane.h, vx = planes.maxV / plane.v;
  const bool smooth = hx == 2 && plane.width > 2;
  for (int y = 0; y < planes.height; ++y) {
    for (int x = 0; x < planes.width; ++x) {
      int value = plane.at(x / hx, y / vx);
      if (smooth && vx == 1) value = h2v1Smooth(plane, x, y);
      if (smooth && vx == 2) value = h2v2Smooth(plane, x, y);
      full[size_t(y) * planes.width + x] = uint8_t(value);
    }
  }
  return full;
}

// The installed library's h1v2 smooth upsampling: each row from its nearest
// chroma row (3/4) and the next nearest one above or below (1/4), the edge
// rows standing in for the rows past them.
std::vector<uint8_t> upsampleH1V2Smooth(const Plane& plane, const Planes& planes) {
  std::vector<uint8_t> full(size_t(planes.width) * planes.height);
  for (int y = 0; y < planes.height; ++y) {
    const int near = y / 2;
    const int far = std::clamp(y % 2 == 0 ? near - 1 : near + 1, 0, plane.height - 1);
    const int bias = y % 2 == 0 ? 1 : 2;
    for (int x = 0; x < planes.width; ++x) {
      full[size_t(y) * planes.width + x] =
          uint8_t((3 * plane.at(x, near) + plane.at(x, far) + bias) >> 2);
    }
  }
  return full;
}

// libjpeg 6b's YCbCr to RGB: 16-bit fixed-point tables, then clamped.
RgbImage toRgb(const Planes& planes, const std::vector<uint8_t>& y, const std::vector<uint8_t>& cb,
               const std::vector<uint8_t>& cr) {
  constexpr int32_t kOneHalf = int32_t{1} << 15;
  auto fix = [](double value) { return int32_t(value * 65536 + 0.5); };
  auto clamp = [](int value) { return uint8_t(std::clamp(value, 0, 255)); };
  RgbImage rgb{planes.width, planes.height, std::vector<uint8_t>(y.size() * 3)};
  for (size_t i = 0; i < y.size(); ++i) {
    const int32_t b = cb[i] - 128, r = cr[i] - 128;
    const int red = int((fix(1.40200) * r + kOneHalf) >> 16);
    const int blue = int((fix(1.77200) * b + kOneHalf) >> 16);
    const int green = int((-fix(0.34414) * b + kOneHalf - fix(0.71414) * r) >> 16);
    rgb.rgb[3 * i] = clamp(y[i] + red);
    rgb.rgb[3 * i + 1] = clamp(y[i] + green);
    rgb.rgb[3 * i + 2] = clamp(y[i] + blue);
  }
  return rgb;
}

RgbImage decodedAsLibjpeg6b(const Planes& planes) {
  const auto& c = planes.components;
  return toRgb(planes, upsampleLibjpeg6b(c[0], planes), upsampleLibjpeg6b(c[1], planes),
               upsampleLibjpeg6b(c[2], planes));
}

// Colours that change along both axes within a few pixels, so every chroma
// sample differs from its neighbours.
RgbImage busyPicture(int width, int height) {
  RgbImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &image.rgb[(size_t(y) * width + x) * 3];
      p[0] = uint8_t(128 + 100 * ((x * 7 + y * 3) % 11 - 5) / 5);
      p[1] = uint8_t(40 + (x * 5 + y * 9) % 170);
      p[2] = uint8_t(220 - (x * 3 + y * 13) % 190);
    }
  }
  return image;
}

RgbImage decodedHere(const std::vector<uint8_t>& jpeg) {
  RgbImage image;
  EXPECT_TRUE(decode::decodeJpeg(jpeg.data(), jpeg.size(), image));
  return image;
}

// 4:2:2 and 4:2:0: value for value as libjpeg 6b decoded them.
TEST(Upsampling, FourTwoTwoAndFourTwoZeroDecodeAsLibjpeg6bDid) {
  struct Case {
    int lumaH, lumaV;
  };
  for (const Case c : {Case{2, 1}, Case{2, 2}}) {
    SCOPED_TRACE(std::to_string(c.lumaH) + "x" + std::to_string(c.lumaV));
    const auto jpeg = support::subsampledJpegOf(busyPicture(61, 37), c.lumaH, c.lumaV, 90);
    const Planes planes = rawPlanes(jpeg);
    ASSERT_EQ(planes.components[1].width, 31);
    EXPECT_EQ(decodedHere(jpeg).rgb, decodedAsLibjpeg6b(planes).rgb);
  }
}

TEST(Upsampling, FourFourZeroIsFilteredVerticallyWhereLibjpeg6bRepeatedRows) {
  const auto jpeg = support::subsampledJpegOf(busyPicture(37, 61), 1, 2, 90);
  const Planes planes = rawPlanes(jpeg);
  ASSERT_EQ(planes.components[1].height, 31);
  const RgbImage here = decodedHere(jpeg);
  EXPECT_NE(here.rgb, decodedAsLibjpeg6b(planes).rgb);
  const auto& c = planes.components;
  const RgbImage smooth = toRgb(planes, upsampleLibjpeg6b(c[0], planes),
                                upsampleH1V2Smooth(c[1], planes), upsampleH1V2Smooth(c[2], planes));
  EXPECT_EQ(here.rgb, smooth.rgb);
}

}  // namespace
