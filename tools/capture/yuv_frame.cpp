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

// A row's sums per pixel: luma's, and unit B (R) less luma's.
struct RowSums {
  explicit RowSums(int width)
      : luma(static_cast<size_t>(width)),
        blue(static_cast<size_t>(width)),
        red(static_cast<size_t>(width)) {}
  std::vector<int32_t> luma, blue, red;
};

// A row's sums, then its luma. Also built for AVX2 where the processor has
// it (chosen at load time), which vectorises the loads of packed RGB that
// SSE2 can't.
[[gnu::target_clones("avx2", "default")]] void convertLuma(const uint8_t* rgb, int width,
                                                           const Matrix& matrix, RowSums& row,
                                                           uint8_t* luma) {
  const Weights w = matrix.weights;
  int32_t* sums = row.luma.data();
  int32_t* blue = row.blue.data();
  int32_t* red = row.red.data();
  for (int x = 0; x < width; ++x) {
    const int32_t sum = w.red * rgb[3 * x] + w.green * rgb[3 * x + 1] + w.blue * rgb[3 * x + 2];
    sums[x] = sum;
    red[x] = w.unit * rgb[3 * x] - sum;
    blue[x] = w.unit * rgb[3 * x + 2] - sum;
  }
  const LevelRounding level = matrix.luma;  // a local: no store can alias it
  for (int x = 0; x < width; ++x) luma[x] = static_cast<uint8_t>(level(sums[x]));
}

// One chroma row from the sums of two rows.
[[gnu::target_clones("avx2", "default")]] void convertChroma(const RowSums& top,
                                                             const RowSums& bottom, int width,
                                                             const Matrix& matrix, uint8_t* cb,
                                                             uint8_t* cr) {
  const Weights w = matrix.weights;
  const int32_t blueBias = 4 * 255 * (w.unit - w.blue);
  const int32_t redBias = 4 * 255 * (w.unit - w.red);
  const LevelRounding blueLevel = matrix.blue;
  const LevelRounding redLevel = matrix.red;
  const int32_t* blueTop = top.blue.data();
  const int32_t* blueBottom = bottom.blue.data();
  const int32_t* redTop = top.red.data();
  const int32_t* redBottom = bottom.red.data();
  for (int x = 0; x < width / 2; ++x) {
    const int32_t blues =
        blueTop[2 * x] + blueTop[2 * x + 1] + blueBottom[2 * x] + blueBottom[2 * x + 1];
    const int32_t reds =
        redTop[2 * x] + redTop[2 * x + 1] + redBottom[2 * x] + redBottom[2 * x + 1];
    cb[x] = static_cast<uint8_t>(blueLevel(blues + blueBias));
    cr[x] = static_cast<uint8_t>(redLevel(reds + redBias));
  }
}

}  // namespace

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
  RowSums top(in.width), bottom(in.width);
  for (int y = 0; y < in.height; y += 2) {
    const uint8_t* pixels = in.rgb.data() + stride * y;
    uint8_t* luma = out.planes.data() + static_cast<size_t>(in.width) * y;
    convertLuma(pixels, in.width, m, top, luma);
    convertLuma(pixels + stride, in.width, m, bottom, luma + in.width);
    const size_t chromaRow = static_cast<size_t>(in.width / 2) * (y / 2);
    convertChroma(top, bottom, in.width, m, out.planes.data() + lumaBytes + chromaRow,
                  out.planes.data() + lumaBytes + chromaBytes + chromaRow);
  }
}

}  // namespace capture
