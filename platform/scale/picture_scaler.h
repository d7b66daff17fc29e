// Scales 32-bit pixels on the CPU to a PictureLayout's rectangle by the taps
// of scale_taps.h, one pass per direction: the player draws its window with
// it, and the capture tool its --size frames, so both show the same pixels.
// Where every output pixel takes one source pixel it copies (across, whole
// repeats or picks: column_pick.h); where it takes at most two neighbouring
// ones it blends them with the two-tap kernels (column_blend.h, row_writes.h);
// only reductions take the N-tap path (tap_filter.h). The kernels' form
// (kernels.h) gives the same bytes whichever runs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scale/column_blend.h"
#include "platform/scale/column_pick.h"
#include "platform/scale/kernels.h"
#include "platform/scale/row_writes.h"
#include "platform/scale/scale_layout.h"
#include "platform/scale/scale_taps.h"
#include "platform/scale/tap_filter.h"

namespace scale {

class PictureScaler {
 public:
  // The hot loops in the given form (kernels.h): the fastest by default.
  explicit PictureScaler(Kernels kernels = fastestKernels()) : kernels_(kernels) {}

  // For pictures of sourceWidth x sourceHeight going to layout's rectangle.
  void prepare(int sourceWidth, int sourceHeight, const PictureLayout& layout);

  // Writes the rectangle: source rows sourcePitch pixels apart, target
  // (its top-left pixel) rows targetPitch pixels apart.
  void scale(const uint32_t* source, int sourcePitch, uint32_t* target, int targetPitch);
  // Writes the rectangle's row y through the cache, for a caller that reads
  // it at once: a picture's rows in order, row 0 starting a new picture.
  void scaleRow(const uint32_t* source, int sourcePitch, int y, uint32_t* target);

 private:
  enum class Columns { Same, Repeated, Gathered, Blended, Filtered };
  void prepareColumns(const std::vector<Taps>& columns);
  void scaleColumns(const uint32_t* source, uint32_t* target) const;
  const uint32_t* scaledRow(const uint32_t* source, int sourcePitch, int row);
  // One output row's taps, its weights at rowWeights_[offset] on: kept in
  // two flat arrays, read in order each frame, not one allocation a row.
  struct Row {
    int first = 0;
    int count = 1;
    size_t offset = 0;
  };
  void prepareRows(const std::vector<Taps>& rows);
  void writeRow(const uint32_t* source, int sourcePitch, const Row& row, uint32_t* out,
                RowStore store);

  Kernels kernels_;
  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  size_t width_ = 0;
  std::vector<Row> rows_;
  std::vector<int> rowWeights_;
  ColumnPick columnPick_;
  ColumnBlend columnBlend_;
  ColumnFilter columnFilter_;
  Columns columns_ = Columns::Same;
  int repeat_ = 1;  // Repeated: each source pixel this many times
  // The source rows an output row takes are neighbours, and output rows go
  // down in order: as many rows scaled to the target's width as an output
  // row takes (source row r in slot r % count) serve every output row from
  // the cache, each source row scaled once.
  struct Slot {
    int source = -1;  // the source row held
    std::vector<uint32_t> pixels;
  };
  std::vector<Slot> slots_;
  std::vector<const uint32_t*> filtered_;  // the rows of one N-tap output row
  std::vector<uint16_t> sums_;
};

}  // namespace scale
