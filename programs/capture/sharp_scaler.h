// The screen at another size by the "sharp" rule: each pixel first becomes
// a k x k square, k the smallest whole factor that reaches the size the
// picture will have, and that enlargement is then reduced to the size with
// a linear (triangle) filter, widened by the reduction as any reduction
// must be so that every enlarged pixel counts. The aspect is kept; the rest
// of the frame is black. Edges stay as sharp as a whole-number enlargement
// allows, and no row or column is doubled where another is not.
//
// The filter is ours rather than ffmpeg's scaler, which passes RGB through
// YUV and would make the PNG frames differ from the video's: here both get
// the same pixels, computed in fixed point exactly the same on every run.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/headless/headless_device.h"
#include "programs/capture/rgb_frame.h"

namespace capture {

struct SharpLayout {
  int width = 0;  // of the whole frame
  int height = 0;
  int factor = 1;  // of the whole-number enlargement
  int left = 0;    // where the picture lies in the frame
  int top = 0;
  int shownWidth = 0;
  int shownHeight = 0;
};

// The layout of a sourceWidth x sourceHeight screen in a width x height frame.
SharpLayout sharpLayout(int sourceWidth, int sourceHeight, int width, int height);

class SharpScaler {
 public:
  SharpScaler(int sourceWidth, int sourceHeight, int width, int height);

  const SharpLayout& layout() const { return layout_; }
  // Working memory of one thread, kept between calls.
  struct Scratch {
    std::vector<uint64_t> spread;  // one source row, see scaleRows
    std::vector<uint16_t> rows;    // the source rows at the new width, in 1/256
    std::vector<uint16_t> sums;    // one output row being summed, in 1/256
  };
  // Fills `out` from `in`, an image of the source size.
  void scale(const headless::Image& in, RgbFrame& out, Scratch& scratch) const;

  // One output pixel along an axis: weights for the source pixels from
  // `first` on.
  struct Taps {
    int first = 0;
    std::vector<uint32_t> weights;  // in 1/one, summing to one
  };
  // The taps for each of `outputs` pixels from `inputs` source pixels
  // enlarged `factor` times, with weights in 1/one.
  static std::vector<Taps> axisTaps(int inputs, int factor, int outputs, uint32_t one);

 private:
  void scaleRows(const headless::Image& in, Scratch& scratch) const;
  void scaleColumns(Scratch& scratch, RgbFrame& out) const;

  SharpLayout layout_;
  int sourceWidth_;
  int sourceHeight_;
  // Both axes with a fixed number of taps per pixel (zero weights pad).
  int tapsAcross_ = 1;
  int tapsDown_ = 1;
  std::vector<int> firstAcross_, firstDown_;
  std::vector<uint32_t> weightsAcross_, weightsDown_;
};

}  // namespace capture
