#include "tools/capture/yuv_frame.h"

namespace capture {
namespace {

// Where players and video sites take a video for HD.
constexpr int kHdWidth = 1280;
constexpr int kHdHeight = 720;

// The luma weights of red, green and blue in 1/unit, as the standards
// give them.
struct Weights {
  int32_t red, green, blue, unit;
};
constexpr Weights kBt601Weights{299, 587, 114, 1000};
constexpr Weights kBt709Weights{2126, 7152, 722, 10000};

// The three roundings of one matrix. With luma' = (wr R + wg G + wb B) /
// unit, the per-pixel sums they take are:
//   Y:  s = wr R + wg G + wb B, so Y = 16 + 219 s / (255 unit);
//   Cb: s = the 2 x 2 pixels' sum of unit B - (wr R + wg G + wb B), plus
//       4 * 255 (unit - wb) to make it positive, so that
//       Cb = 128 + 224 (B - luma') / (255 * 2 (1 - Kb)) averaged
//          = 16 + 28 s / (255 (unit - wb));
//   Cr: the same with red.
struct Matrix {
  explicit Matrix(const Weights& w)
      : weights(w),
        luma(219, 255 * w.unit, 255 * w.unit),
        blue(28, 255 * (w.unit - w.blue), 8 * 255 * (w.unit - w.blue)),
        red(28, 255 * (w.unit - w.red), 8 * 255 * (w.unit - w.red)) {}
  Weights weights;
  LevelRounding luma, blue, red;
};

const Matrix kBt601(kBt601Weights);
const Matrix kBt709(kBt709Weights);

const Matrix& matrixOf(ColourMatrix matrix) {
  return matrix == ColourMatrix::Bt709 ? kBt709 : kBt601;
}

// The luma sums of a row, then its luma.
void convertLuma(const uint8_t* rgb, int width, const Matrix& matrix, int32_t* sums,
                 uint8_t* luma) {
  const Weights w = matrix.weights;
  for (int x = 0; x < width; ++x) {
    sums[x] = w.red * rgb[3 * x] + w.green * rgb[3 * x + 1] + w.blue * rgb[3 * x + 2];
  }
  const LevelRounding::View level = matrix.luma.view();
  for (int x = 0; x < width; ++x) luma[x] = static_cast<uint8_t>(level(sums[x]));
}

// One chroma row from two rows of pixels and their luma sums.
void convertChroma(const uint8_t* top, const uint8_t* bottom, const int32_t* topSums,
                   const int32_t* bottomSums, int width, const Matrix& matrix, uint8_t* cb,
                   uint8_t* cr) {
  const Weights w = matrix.weights;
  const int32_t blueBias = 4 * 255 * (w.unit - w.blue);
  const int32_t redBias = 4 * 255 * (w.unit - w.red);
  const LevelRounding::View blueLevel = matrix.blue.view();
  const LevelRounding::View redLevel = matrix.red.view();
  for (int x = 0; x < width / 2; ++x) {
    const int left = 6 * x;
    const int right = left + 3;
    const int32_t reds = top[left] + top[right] + bottom[left] + bottom[right];
    const int32_t blues = top[left + 2] + top[right + 2] + bottom[left + 2] + bottom[right + 2];
    const int32_t lumas =
        topSums[2 * x] + topSums[2 * x + 1] + bottomSums[2 * x] + bottomSums[2 * x + 1];
    cb[x] = static_cast<uint8_t>(blueLevel(w.unit * blues - lumas + blueBias));
    cr[x] = static_cast<uint8_t>(redLevel(w.unit * reds - lumas + redBias));
  }
}

}  // namespace

LevelRounding::LevelRounding(int64_t numerator, int64_t denominator, int32_t largest)
    : largest_(largest) {
  // Exactly, ties to even.
  const auto level = [&](int64_t sum) {
    const int64_t scaled = numerator * sum;
    int64_t quotient = scaled / denominator;
    const int64_t twiceRest = 2 * (scaled % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 == 1)) ++quotient;
    return static_cast<int32_t>(16 + quotient);
  };
  // Levels are denominator / numerator sums apart, give or take one.
  while ((int64_t{2} << shift_) <= denominator / numerator - 2) ++shift_;
  const int64_t width = int64_t{1} << shift_;
  for (int64_t start = 0; start <= largest; start += width) {
    const int32_t first = level(start);
    // The first sum of a higher level, by bisection: none below `low`, one at `high` or none.
    int64_t low = start + 1;
    int64_t high = start + width;
    while (low < high) {
      const int64_t middle = low + (high - low) / 2;
      if (level(middle) != first) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    first_.push_back(first);
    step_.push_back(static_cast<int32_t>(high));
  }
}

ColourMatrix colourMatrixFor(int width, int height) {
  return width >= kHdWidth || height >= kHdHeight ? ColourMatrix::Bt709 : ColourMatrix::Bt601;
}

const char* ffmpegColourName(ColourMatrix matrix) {
  return matrix == ColourMatrix::Bt709 ? "bt709" : "smpte170m";
}

const LevelRounding& levelRounding(ColourMatrix matrix, int plane) {
  const Matrix& m = matrixOf(matrix);
  return plane == 0 ? m.luma : plane == 1 ? m.blue : m.red;
}

void convertToYuv420(const RgbFrame& in, ColourMatrix matrix, YuvFrame& out) {
  out.width = in.width;
  out.height = in.height;
  const size_t lumaBytes = static_cast<size_t>(in.width) * in.height;
  const size_t chromaBytes = lumaBytes / 4;
  out.planes.resize(lumaBytes + 2 * chromaBytes);
  const Matrix& m = matrixOf(matrix);
  const size_t stride = static_cast<size_t>(in.width) * 3;
  std::vector<int32_t> sums(2 * static_cast<size_t>(in.width));
  int32_t* topSums = sums.data();
  int32_t* bottomSums = topSums + in.width;
  for (int y = 0; y < in.height; y += 2) {
    const uint8_t* top = in.rgb.data() + stride * y;
    uint8_t* luma = out.planes.data() + static_cast<size_t>(in.width) * y;
    convertLuma(top, in.width, m, topSums, luma);
    convertLuma(top + stride, in.width, m, bottomSums, luma + in.width);
    const size_t chromaRow = static_cast<size_t>(in.width / 2) * (y / 2);
    convertChroma(top, top + stride, topSums, bottomSums, in.width, m,
                  out.planes.data() + lumaBytes + chromaRow,
                  out.planes.data() + lumaBytes + chromaBytes + chromaRow);
  }
}

}  // namespace capture
