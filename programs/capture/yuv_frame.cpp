#include "programs/capture/yuv_frame.h"

#include <algorithm>

namespace capture {
namespace {

// Black in limited range.
constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kBlackChroma = 128;

// Where players and video sites take a video for HD.
constexpr int kHdWidth = 1280;
constexpr int kHdHeight = 720;

// nearbyint(16 + kNumerator * s / kDenominator) for every whole s from 0 to
// kLargest, in 32-bit integers: with n = 2 kNumerator s + kDenominator, the
// level is 16 + n / (2 kDenominator), lowered to the even neighbour when the
// division is exact (s lay halfway). Constants, so the compiler divides by
// multiplying, in vector lanes.
template <uint32_t kNumerator, uint32_t kDenominator, uint32_t kLargest>
struct Level {
  static_assert(uint64_t{2} * kNumerator * kLargest + kDenominator < (uint64_t{1} << 32));
  static constexpr int32_t kLargestSum = kLargest;
  [[gnu::always_inline]] static uint32_t of(uint32_t s) {
    const uint32_t n = 2 * kNumerator * s + kDenominator;
    const uint32_t level = n / (2 * kDenominator);
    const uint32_t halfway = n - level * (2 * kDenominator) == 0;
    return 16 + level - (halfway & level & 1);
  }
};

// A matrix by its luma weights of red, green and blue in 1/kUnit, as the
// standards give them. With luma' = (wr R + wg G + wb B) / unit, the
// per-pixel sums its levels take are:
//   Y:  s = wr R + wg G + wb B, so Y = 16 + 219 s / (255 unit);
//   Cb: s = the 2 x 2 pixels' sum of unit B - (wr R + wg G + wb B), plus
//       4 * 255 (unit - wb) to make it positive, so that
//       Cb = 128 + 224 (B - luma') / (255 * 2 (1 - Kb)) averaged
//          = 16 + 28 s / (255 (unit - wb));
//   Cr: the same with red.
template <int32_t kRed, int32_t kGreen, int32_t kBlue, int32_t kUnit>
struct Matrix {
  static constexpr int32_t kRedWeight = kRed, kGreenWeight = kGreen, kBlueWeight = kBlue;
  static constexpr int32_t kWhole = kUnit;
  static constexpr int32_t kBlueBias = 4 * 255 * (kUnit - kBlue);
  static constexpr int32_t kRedBias = 4 * 255 * (kUnit - kRed);
  using Luma = Level<219, 255 * kUnit, 255 * kUnit>;
  using Blue = Level<28, 255 * (kUnit - kBlue), 2 * kBlueBias>;
  using Red = Level<28, 255 * (kUnit - kRed), 2 * kRedBias>;
};
using Bt601 = Matrix<299, 587, 114, 1000>;
using Bt709 = Matrix<2126, 7152, 722, 10000>;

// A row's sums per pixel: luma's, and unit B (R) less luma's.
struct RowSums {
  explicit RowSums(int width)
      : luma(static_cast<size_t>(width)),
        blue(static_cast<size_t>(width)),
        red(static_cast<size_t>(width)) {}
  std::vector<int32_t> luma, blue, red;
};

// A row's sums, then its luma.
template <typename M>
[[gnu::always_inline]] inline void lumaRow(const uint8_t* rgb, int width, RowSums& row,
                                           uint8_t* luma) {
  int32_t* sums = row.luma.data();
  int32_t* blue = row.blue.data();
  int32_t* red = row.red.data();
  for (int x = 0; x < width; ++x) {
    const int32_t r = rgb[3 * x], g = rgb[3 * x + 1], b = rgb[3 * x + 2];
    const int32_t sum = M::kRedWeight * r + M::kGreenWeight * g + M::kBlueWeight * b;
    sums[x] = sum;
    red[x] = M::kWhole * r - sum;
    blue[x] = M::kWhole * b - sum;
  }
  for (int x = 0; x < width; ++x) {
    luma[x] = static_cast<uint8_t>(M::Luma::of(static_cast<uint32_t>(sums[x])));
  }
}

// One chroma row from the sums of two rows.
template <typename M>
[[gnu::always_inline]] inline void chromaRow(const RowSums& top, const RowSums& bottom, int width,
                                             uint8_t* cb, uint8_t* cr) {
  const int32_t* blueTop = top.blue.data();
  const int32_t* blueBottom = bottom.blue.data();
  const int32_t* redTop = top.red.data();
  const int32_t* redBottom = bottom.red.data();
  for (int x = 0; x < width / 2; ++x) {
    const int32_t blues =
        blueTop[2 * x] + blueTop[2 * x + 1] + blueBottom[2 * x] + blueBottom[2 * x + 1];
    const int32_t reds =
        redTop[2 * x] + redTop[2 * x + 1] + redBottom[2 * x] + redBottom[2 * x + 1];
    cb[x] = static_cast<uint8_t>(M::Blue::of(static_cast<uint32_t>(blues + M::kBlueBias)));
    cr[x] = static_cast<uint8_t>(M::Red::of(static_cast<uint32_t>(reds + M::kRedBias)));
  }
}

// The frame, converting only the block-aligned part of `picture` and
// writing black around it. Also built for AVX2 where the processor has it
// (chosen at load time), which vectorises the loads of packed RGB that SSE2
// can't.
template <typename M>
[[gnu::always_inline]] inline void convertFrame(const RgbFrame& in, const FrameArea& picture,
                                                YuvFrame& out) {
  const int left = picture.left & ~1;
  const int right = std::min(in.width, (picture.left + picture.width + 1) & ~1);
  const int top = picture.top & ~1;
  const int bottom = std::min(in.height, (picture.top + picture.height + 1) & ~1);
  const size_t width = static_cast<size_t>(in.width);
  const size_t lumaBytes = width * in.height;
  const size_t chromaBytes = lumaBytes / 4;
  uint8_t* const luma = out.planes.data();
  uint8_t* const cb = luma + lumaBytes;
  uint8_t* const cr = cb + chromaBytes;
  const auto blackRows = [&](int from, int to) {
    std::fill(luma + width * from, luma + width * to, kBlackLuma);
    std::fill(cb + width / 2 * (from / 2), cb + width / 2 * (to / 2), kBlackChroma);
    std::fill(cr + width / 2 * (from / 2), cr + width / 2 * (to / 2), kBlackChroma);
  };
  blackRows(0, top);
  blackRows(bottom, in.height);
  const size_t stride = width * 3;
  const int inside = std::max(0, right - left);
  RowSums upper(inside), lower(inside);
  for (int y = top; y < bottom; y += 2) {
    const uint8_t* pixels = in.rgb.data() + stride * y + 3 * static_cast<size_t>(left);
    uint8_t* lumaRowAt = luma + width * y;
    const size_t chromaAt = width / 2 * (y / 2);
    for (uint8_t* row : {lumaRowAt, lumaRowAt + width}) {
      std::fill(row, row + left, kBlackLuma);
      std::fill(row + right, row + width, kBlackLuma);
    }
    for (uint8_t* row : {cb + chromaAt, cr + chromaAt}) {
      std::fill(row, row + left / 2, kBlackChroma);
      std::fill(row + right / 2, row + width / 2, kBlackChroma);
    }
    lumaRow<M>(pixels, inside, upper, lumaRowAt + left);
    lumaRow<M>(pixels + stride, inside, lower, lumaRowAt + width + left);
    chromaRow<M>(upper, lower, inside, cb + chromaAt + left / 2, cr + chromaAt + left / 2);
  }
}

[[gnu::target_clones("avx2", "default")]] void convertBt601(const RgbFrame& in,
                                                            const FrameArea& picture,
                                                            YuvFrame& out) {
  convertFrame<Bt601>(in, picture, out);
}
[[gnu::target_clones("avx2", "default")]] void convertBt709(const RgbFrame& in,
                                                            const FrameArea& picture,
                                                            YuvFrame& out) {
  convertFrame<Bt709>(in, picture, out);
}

template <typename M>
int32_t levelOf(int plane, int32_t s) {
  const auto sum = static_cast<uint32_t>(s);
  return static_cast<int32_t>(plane == 0   ? M::Luma::of(sum)
                              : plane == 1 ? M::Blue::of(sum)
                                           : M::Red::of(sum));
}

template <typename M>
int32_t largestOf(int plane) {
  return plane == 0   ? M::Luma::kLargestSum
         : plane == 1 ? M::Blue::kLargestSum
                      : M::Red::kLargestSum;
}

}  // namespace

ColourMatrix colourMatrixFor(int width, int height) {
  return width >= kHdWidth || height >= kHdHeight ? ColourMatrix::Bt709 : ColourMatrix::Bt601;
}

const char* ffmpegColourName(ColourMatrix matrix) {
  return matrix == ColourMatrix::Bt709 ? "bt709" : "smpte170m";
}

int32_t roundedLevel(ColourMatrix matrix, int plane, int32_t s) {
  return matrix == ColourMatrix::Bt709 ? levelOf<Bt709>(plane, s) : levelOf<Bt601>(plane, s);
}

int32_t largestSum(ColourMatrix matrix, int plane) {
  return matrix == ColourMatrix::Bt709 ? largestOf<Bt709>(plane) : largestOf<Bt601>(plane);
}

void convertToYuv420(const RgbFrame& in, ColourMatrix matrix, YuvFrame& out,
                     std::optional<FrameArea> picture) {
  out.width = in.width;
  out.height = in.height;
  out.planes.resize(static_cast<size_t>(in.width) * in.height * 3 / 2);
  const FrameArea area = picture.value_or(FrameArea{0, 0, in.width, in.height});
  if (matrix == ColourMatrix::Bt709) {
    convertBt709(in, area, out);
  } else {
    convertBt601(in, area, out);
  }
}

}  // namespace capture
