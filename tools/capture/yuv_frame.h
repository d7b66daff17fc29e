// A frame as 8-bit Y'CbCr 4:2:0 in limited range (luma 16-235, chroma
// 16-240), the form H.264 video takes: the three planes one after another,
// as ffmpeg's yuv420p. The matrix follows the video's size, as players and
// video sites expect of it: BT.709 for HD (1280 wide or 720 high) and
// larger, BT.601 below. The video is tagged with the same matrix.
//
// Every value is the nearest (ties to even) to the standard's formula with
// its exact decimal weights, each chroma sample from the mean of its 2 x 2
// pixels (sited at their centre): computed in integers, so the same frame
// gives the same bytes everywhere.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/capture/rgb_frame.h"

namespace capture {

enum class ColourMatrix { Bt601, Bt709 };

ColourMatrix colourMatrixFor(int width, int height);

// The names ffmpeg gives the matrix's colour space, primaries and transfer.
const char* ffmpegColourName(ColourMatrix matrix);

// nearbyint(16 + numerator * s / denominator) for every whole s from 0 to
// `largest`, in double lanes the compiler can vectorise. The exact value
// plus 1/2 is a multiple of 1 / (2 denominator), far coarser than the
// double's error: nudged up by a billionth, its whole part is exact, and a
// fraction below a hundred-millionth means the value lay exactly halfway,
// where the odd level goes down to the even one.
class LevelRounding {
 public:
  LevelRounding(int64_t numerator, int64_t denominator, int32_t largest)
      : scale_(static_cast<double>(numerator) / static_cast<double>(denominator)),
        largest_(largest) {}
  int32_t operator()(int32_t s) const {
    const double nudged = s * scale_ + (16.5 + 1e-9);
    const auto level = static_cast<int32_t>(nudged);
    const int32_t halfway = nudged - level < 1e-8;
    return level - (halfway & level & 1);
  }
  // The sums it takes: 0 to largest().
  int32_t largest() const { return largest_; }

 private:
  double scale_;
  int32_t largest_;
};

// The rounding of Y (plane 0), Cb (1) or Cr (2), see yuv_frame.cpp.
const LevelRounding& levelRounding(ColourMatrix matrix, int plane);

struct YuvFrame {
  int width = 0;  // even
  int height = 0;
  std::vector<uint8_t> planes;  // Y (width x height), then Cb, then Cr (each half by half)
};

// `in` must have an even width and height.
void convertToYuv420(const RgbFrame& in, ColourMatrix matrix, YuvFrame& out);

}  // namespace capture
