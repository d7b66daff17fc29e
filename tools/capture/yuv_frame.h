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
// `largest`, by table: the levels step up at most once within each bucket
// of 2^shift consecutive sums (narrower than the step between levels), so a
// bucket's first level and the first sum of the next level, both found
// once in exact integer arithmetic, give every level.
class LevelRounding {
 public:
  LevelRounding(int64_t numerator, int64_t denominator, int32_t largest);
  // The tables by plain pointers: held in a local, nothing a byte store
  // could alias, so a loop keeps them in registers.
  struct View {
    const int32_t* first;
    const int32_t* step;
    int shift;
    int32_t operator()(int32_t s) const {
      const auto bucket = static_cast<size_t>(s >> shift);
      return first[bucket] + (s >= step[bucket]);
    }
  };
  View view() const { return {first_.data(), step_.data(), shift_}; }
  int32_t operator()(int32_t s) const { return view()(s); }
  int32_t largest() const { return largest_; }

 private:
  int32_t largest_;
  int shift_ = 0;
  std::vector<int32_t> first_;  // the level at each bucket's first sum
  std::vector<int32_t> step_;   // the first sum of the next level, past the bucket if none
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
