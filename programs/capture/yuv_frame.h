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
#include <optional>
#include <vector>

#include "platform/headless/headless_device.h"
#include "programs/capture/rgb_frame.h"

namespace capture {

enum class ColourMatrix { Bt601, Bt709 };

ColourMatrix colourMatrixFor(int width, int height);

// The names ffmpeg gives the matrix's colour space, primaries and transfer.
const char* ffmpegColourName(ColourMatrix matrix);

// One level as the conversion rounds it: Y (plane 0), Cb (1) or Cr (2) of
// the sum s that stands for it (see yuv_frame.cpp), and the largest sum a
// plane takes. For the tests: each level against the standards' formula.
int32_t roundedLevel(ColourMatrix matrix, int plane, int32_t s);
int32_t largestSum(ColourMatrix matrix, int plane);

struct YuvFrame {
  int width = 0;  // even
  int height = 0;
  std::vector<uint8_t> planes;  // Y (width x height), then Cb, then Cr (each half by half)
};

// A part of a frame, e.g. where a scaled frame's picture lies.
struct FrameArea {
  int left = 0, top = 0, width = 0, height = 0;
};

// `in` must have an even width and height. Outside `picture`, when given, it
// must be black: that is written as black without being converted.
void convertToYuv420(const RgbFrame& in, ColourMatrix matrix, YuvFrame& out,
                     std::optional<FrameArea> picture = std::nullopt);
// The same for a composed image (even width and height), straight from its
// 32-bit pixels.
void convertToYuv420(const headless::Image& in, ColourMatrix matrix, YuvFrame& out);

// The parts of a conversion, for a caller that makes the pixels two rows at
// a time (the sharp scaler): the 2 x 2 blocks that `picture` touches in a
// frame of width x height, which are converted; the rest is black.
FrameArea blockAligned(const FrameArea& picture, int width, int height);
// Sizes `out` and writes black everywhere outside `converted` (block-aligned).
void prepareYuvFrame(int width, int height, const FrameArea& converted, YuvFrame& out);
// Converts frame rows y and y + 1 (y even) from column x (even) on: `count`
// (even) 32-bit pixels of each, in the screen's byte order.
void convertRowPair(ColourMatrix matrix, bool redHigh, const uint32_t* top, const uint32_t* bottom,
                    int count, int x, int y, YuvFrame& out);

}  // namespace capture
