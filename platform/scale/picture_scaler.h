// Scales the screen's 32-bit pixels on the CPU to a PictureLayout's
// rectangle. Each output pixel is one source pixel, or a blend of two
// neighbouring ones per direction: nearest-neighbour where the layout's last
// step is, and for the sharp rule the weights that linear filtering of the
// picture enlarged by the whole factor gives, in one pass per direction
// instead of an enlarged copy.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scale/column_blend.h"
#include "platform/scale/scale_layout.h"

namespace sdl {

// One output column (or row): the source pixels it takes and the second
// one's share in 256ths (0: the first alone).
struct ScaleTap {
  int first = 0;
  int second = 0;
  int weight = 0;
};

// The taps of `target` output pixels from `source` pixels. Linear: the
// source enlarged `factor` times by nearest-neighbour, then sampled linearly
// at the output pixels' centres; else nearest-neighbour.
std::vector<ScaleTap> scaleTaps(int source, int target, int factor, bool linear);

class PictureScaler {
 public:
  // For pictures of sourceWidth x sourceHeight going to layout's rectangle.
  void prepare(int sourceWidth, int sourceHeight, const PictureLayout& layout);

  // Writes the rectangle: source rows sourcePitch pixels apart, target
  // (its top-left pixel) rows targetPitch pixels apart.
  void scale(const uint32_t* source, int sourcePitch, uint32_t* target, int targetPitch);

 private:
  enum class Columns { Same, Repeated, Gathered, Blended };
  void prepareColumns(const std::vector<ScaleTap>& columns);
  void scaleRow(const uint32_t* source, uint32_t* target);
  const uint32_t* scaledRow(const uint32_t* source, int sourcePitch, int row);

  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  std::vector<ScaleTap> rows_;
  std::vector<int> firstColumn_;
  ColumnBlend columnBlend_;
  Columns columns_ = Columns::Same;
  int repeat_ = 1;  // Repeated: each source pixel this many times
  // The two source rows an output row takes are neighbours, so two rows
  // scaled to the target's width (even and odd source rows) serve every
  // output row from the cache, each source row scaled once.
  struct Slot {
    int source = -1;  // the source row held
    std::vector<uint32_t> pixels;
  };
  Slot slots_[2];
};

}  // namespace sdl
