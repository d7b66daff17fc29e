/*
 * Converts RGB pixels to planar YUV 4:2:0: a full luma plane, then cb and cr at half the width and
 * height. prepareYuvFrame() sizes the planes and blackens what lies outside the converted area;
 * convertRowPair() then fills that area two rows at a time. Frame sizes, positions and counts must
 * be even, as one chroma sample covers a 2 x 2 block.
 */
#include "programs/capture/yuv_frame.h"

#include <algorithm>
#include <type_traits>

#include "platform/scale/kernels.h"
#include "programs/capture/yuv_levels.h"

namespace capture {
namespace {

using yuv::Bt601;
using yuv::Bt709;

// Black in limited range.
constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kBlackChroma = 128;

// Where players and video sites take a video for HD.
constexpr int kHdWidth = 1280;
constexpr int kHdHeight = 720;

// The pixels a row pair's conversion takes at a time: their sums for the
// chroma stay in the first level of cache.
constexpr int kChunk = 64;

// Per pixel of a chunk: unit B (R) less the luma sum.
struct ChunkSums {
  int32_t blue[kChunk];
  int32_t red[kChunk];
};

// A chunk of one row: its luma, and the sums its chroma takes. The byte
// order a constant, so the loop vectorises.
template <typename M, bool kRedHigh>
[[gnu::always_inline]] inline void lumaChunk(const uint32_t* pixels, int count, uint8_t* luma,
                                             ChunkSums& sums) {
  for (int x = 0; x < count; ++x) {
    const uint32_t pixel = pixels[x];
    // For 0x00FF8000, red high gives r = 255, g = 128, b = 0; otherwise r and b change places. The
    // top 8 bits are ignored.
    const auto high = static_cast<int32_t>((pixel >> 16) & 0xFF);
    const auto low = static_cast<int32_t>(pixel & 0xFF);
    const int32_t r = kRedHigh ? high : low;
    const auto g = static_cast<int32_t>((pixel >> 8) & 0xFF);
    const int32_t b = kRedHigh ? low : high;
    const int32_t sum = M::kRedWeight * r + M::kGreenWeight * g + M::kBlueWeight * b;
    luma[x] = static_cast<uint8_t>(M::Luma::of(static_cast<uint32_t>(sum)));
    // These differences can be negative, hence the signed type. They stay unrounded until four of
    // them are summed.
    sums.red[x] = M::kWhole * r - sum;
    sums.blue[x] = M::kWhole * b - sum;
  }
}

// Two rows' luma and their chroma row, a chunk at a time.
template <typename M, bool kRedHigh>
[[gnu::always_inline]] inline void convertPair(const uint32_t* top, const uint32_t* bottom,
                                               int count, uint8_t* lumaTop, uint8_t* lumaBottom,
                                               uint8_t* cb, uint8_t* cr) {
  ChunkSums upper, lower;
  for (int x = 0; x < count; x += kChunk) {
    // A count of 100 is taken as 64 and 36. kChunk is even, so no 2 x 2 block is split between
    // chunks and x / 2 is exact.
    const int n = std::min(kChunk, count - x);
    lumaChunk<M, kRedHigh>(top + x, n, lumaTop + x, upper);
    lumaChunk<M, kRedHigh>(bottom + x, n, lumaBottom + x, lower);
    for (int i = 0; i < n / 2; ++i) {
      // Two neighbours from each row make one sample. The sum isn't divided here, so the chroma is
      // rounded just once, in of(), after the bias is added.
      const int32_t blues =
          upper.blue[2 * i] + upper.blue[2 * i + 1] + lower.blue[2 * i] + lower.blue[2 * i + 1];
      const int32_t reds =
          upper.red[2 * i] + upper.red[2 * i + 1] + lower.red[2 * i] + lower.red[2 * i + 1];
      cb[x / 2 + i] =
          static_cast<uint8_t>(M::Blue::of(static_cast<uint32_t>(blues + M::kBlueBias)));
      cr[x / 2 + i] = static_cast<uint8_t>(M::Red::of(static_cast<uint32_t>(reds + M::kRedBias)));
    }
  }
}

template <typename M>
void convertPairIn(bool redHigh, const uint32_t* top, const uint32_t* bottom, int count,
                   uint8_t* lumaTop, uint8_t* lumaBottom, uint8_t* cb, uint8_t* cr) {
  if (redHigh) {
    convertPair<M, true>(top, bottom, count, lumaTop, lumaBottom, cb, cr);
  } else {
    convertPair<M, false>(top, bottom, count, lumaTop, lumaBottom, cb, cr);
  }
}

// With AVX2 where the processor has it (on x86-64), the rest in plain code.
template <typename M>
void convertPairFast(bool redHigh, const uint32_t* top, const uint32_t* bottom, int count,
                     uint8_t* lumaTop, uint8_t* lumaBottom, uint8_t* cb, uint8_t* cr) {
  int done = 0;
#if defined(__x86_64__)
  // A static local asks about the processor once for each matrix, and C++ makes its first use safe
  // between threads.
  static const bool kAvx2 = scale::fastestKernels() == scale::Kernels::Avx2;
  if (kAvx2) {
    done =
        std::is_same_v<M, Bt709>
            ? yuv::convertPairAvx2Bt709(redHigh, top, bottom, count, lumaTop, lumaBottom, cb, cr)
            : yuv::convertPairAvx2Bt601(redHigh, top, bottom, count, lumaTop, lumaBottom, cb, cr);
  }
#endif
  // The plain code takes up where AVX2 stopped, or does the whole row when done is 0. If 96 of 100
  // pixels are done, it converts 4, from luma 96 and chroma 48, so done must be even.
  convertPairIn<M>(redHigh, top + done, bottom + done, count - done, lumaTop + done,
                   lumaBottom + done, cb + done / 2, cr + done / 2);
}

// `count` packed RGB pixels as 32-bit ones, red high.
void packRgb(const uint8_t* rgb, int count, uint32_t* out) {
  // Bytes 12 34 56 (hex) become 0x00123456, which is why the rows packed here are converted with
  // redHigh true.
  for (int x = 0; x < count; ++x) {
    out[x] = uint32_t{rgb[3 * x]} << 16 | uint32_t{rgb[3 * x + 1]} << 8 | rgb[3 * x + 2];
  }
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
  // One side is enough: 1280 x 536 is Bt709 although it is under 720 high, while 720 x 576 is
  // Bt601.
  return width >= kHdWidth || height >= kHdHeight ? ColourMatrix::Bt709 : ColourMatrix::Bt601;
}

const char* ffmpegColourName(ColourMatrix matrix) {
  return matrix == ColourMatrix::Bt709 ? "bt709" : "smpte170m";
}

// Plane 0 is luma, 1 is cb and any other value cr. No bias is added here, so a chroma sum must
// already include it.
int32_t roundedLevel(ColourMatrix matrix, int plane, int32_t s) {
  return matrix == ColourMatrix::Bt709 ? levelOf<Bt709>(plane, s) : levelOf<Bt601>(plane, s);
}

int32_t largestSum(ColourMatrix matrix, int plane) {
  return matrix == ColourMatrix::Bt709 ? largestOf<Bt709>(plane) : largestOf<Bt601>(plane);
}

FrameArea blockAligned(const FrameArea& picture, int width, int height) {
  // Clearing the low bit rounds down to even, and adding 1 first rounds up: a picture at 5, 10
  // wide, gives left 4, right 16 and a width of 12.
  const int left = picture.left & ~1;
  const int right = std::min(width, (picture.left + picture.width + 1) & ~1);
  const int top = picture.top & ~1;
  const int bottom = std::min(height, (picture.top + picture.height + 1) & ~1);
  // A picture wholly outside the frame would give a negative size once clipped; it becomes an
  // empty area instead.
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void prepareYuvFrame(int width, int height, const FrameArea& converted, YuvFrame& out) {
  out.width = width;
  out.height = height;
  const size_t lumaBytes = static_cast<size_t>(width) * height;
  // Each chroma plane is a quarter of the luma: 640 x 480 needs 307200 + 2 * 76800 = 460800 bytes.
  out.planes.resize(lumaBytes * 3 / 2);
  const size_t half = static_cast<size_t>(width) / 2;
  uint8_t* const luma = out.planes.data();
  uint8_t* const cb = luma + lumaBytes;
  uint8_t* const cr = cb + lumaBytes / 4;
  const int right = converted.left + converted.width;
  for (int y = 0; y < height; y += 2) {
    const bool inside = y >= converted.top && y < converted.top + converted.height;
    // Outside the area, from and to both equal width, so the first fill blackens the whole row and
    // the second does nothing. Inside it, only the two sides are filled and the middle is left for
    // convertRowPair().
    const int from = inside ? converted.left : width;
    const int to = inside ? right : width;
    for (uint8_t* row : {luma + width * static_cast<size_t>(y), luma + width * (y + size_t{1})}) {
      std::fill(row, row + from, kBlackLuma);
      std::fill(row + to, row + width, kBlackLuma);
    }
    for (uint8_t* row : {cb + half * (y / 2), cr + half * (y / 2)}) {
      std::fill(row, row + from / 2, kBlackChroma);
      std::fill(row + to / 2, row + half, kBlackChroma);
    }
  }
}

// The row pointers already stand at the first pixel to convert; x and y only place the output.
// `out` must have been sized by prepareYuvFrame().
void convertRowPair(ColourMatrix matrix, bool redHigh, const uint32_t* top, const uint32_t* bottom,
                    int count, int x, int y, YuvFrame& out) {
  const size_t width = static_cast<size_t>(out.width);
  const size_t lumaBytes = width * out.height;
  uint8_t* const lumaTop = out.planes.data() + width * y + x;
  // In a 640 x 480 frame, x = 16 and y = 10 give 307200 + 320 * 5 + 8 = 308808 for cb, and cr lies
  // 76800 bytes further.
  const size_t chromaAt = lumaBytes + width / 2 * (y / 2) + x / 2;
  uint8_t* const cb = out.planes.data() + chromaAt;
  uint8_t* const cr = cb + lumaBytes / 4;
  if (matrix == ColourMatrix::Bt709) {
    convertPairFast<Bt709>(redHigh, top, bottom, count, lumaTop, lumaTop + width, cb, cr);
  } else {
    convertPairFast<Bt601>(redHigh, top, bottom, count, lumaTop, lumaTop + width, cb, cr);
  }
}

void convertToYuv420(const RgbFrame& in, ColourMatrix matrix, YuvFrame& out,
                     std::optional<FrameArea> picture) {
  // Without a picture the whole frame is converted. Pixels that the rounding to blocks adds around
  // a picture are read from `in` like the others.
  const FrameArea area =
      blockAligned(picture.value_or(FrameArea{0, 0, in.width, in.height}), in.width, in.height);
  prepareYuvFrame(in.width, in.height, area, out);
  std::vector<uint32_t> top(static_cast<size_t>(area.width)), bottom(top.size());
  for (int y = area.top; y < area.top + area.height; y += 2) {
    packRgb(in.at(area.left, y), area.width, top.data());
    packRgb(in.at(area.left, y + 1), area.width, bottom.data());
    convertRowPair(matrix, true, top.data(), bottom.data(), area.width, area.left, y, out);
  }
}

void convertToYuv420(const headless::Image& in, ColourMatrix matrix, YuvFrame& out) {
  // The area is the whole frame, so this only sizes the planes and blackens nothing.
  prepareYuvFrame(in.width, in.height, FrameArea{0, 0, in.width, in.height}, out);
  const auto width = static_cast<size_t>(in.width);
  for (int y = 0; y < in.height; y += 2) {
    // The pixels are 32-bit already, so rows are converted in place without packing; they must
    // follow each other with no padding.
    const uint32_t* top = in.pixels + width * y;
    convertRowPair(matrix, in.redHigh, top, top + width, in.width, 0, y, out);
  }
}

}  // namespace capture
