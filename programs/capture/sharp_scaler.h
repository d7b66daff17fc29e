// The screen at another size by the player's "sharp" rule (platform/scale/),
// so a --size frame holds the pixels the player shows on a screen of that
// size: each pixel a k x k square, k the smallest whole factor that reaches
// the size the picture will have, filtered to that size by the one triangle
// of scale_taps.h (widened to one output pixel where the size is smaller
// than the screen). The aspect is kept; the rest of the frame is black.
//
// The filter is ours rather than ffmpeg's scaler, which passes RGB through
// YUV and would make the PNG frames differ from the video's: here both get
// the same pixels, computed in fixed point exactly the same on every run.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/headless/headless_device.h"
#include "platform/scale/picture_scaler.h"
#include "platform/scale/scale_layout.h"
#include "programs/capture/rgb_frame.h"
#include "programs/capture/yuv_frame.h"

namespace capture {

struct SharpLayout {
  int width = 0;  // of the whole frame
  int height = 0;
  int left = 0;  // where the picture lies in the frame
  int top = 0;
  int shownWidth = 0;
  int shownHeight = 0;
};

class SharpScaler {
 public:
  SharpScaler(int sourceWidth, int sourceHeight, int width, int height);

  const SharpLayout& layout() const { return layout_; }
  // Working memory of one thread, kept between calls.
  struct Scratch {
    scale::PictureScaler scaler;  // prepared at the first call
    bool prepared = false;
    std::vector<uint32_t> picture;  // the scaled picture, in the screen's pixels
    std::vector<uint32_t> rows;     // two rows of the converted blocks, then a black one
  };
  // Fills `out` from `in`, an image of the source size.
  void scale(const headless::Image& in, RgbFrame& out, Scratch& scratch) const;
  // The same converted by `matrix`, with no RGB frame between: each two rows
  // are converted while the cache holds them. The black around the picture
  // is written once, when `out` takes the frame's size.
  void scale(const headless::Image& in, ColourMatrix matrix, YuvFrame& out, Scratch& scratch) const;

 private:
  void prepare(Scratch& scratch) const;
  scale::PictureLayout picture_;
  SharpLayout layout_;
  FrameArea converted_;  // the 2 x 2 blocks the picture touches
  int sourceWidth_;
  int sourceHeight_;
};

}  // namespace capture
