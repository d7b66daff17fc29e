#include "platform/scale/picture_scaler.h"

#include <algorithm>
#include <cstring>

#include "platform/scale/row_writes.h"

namespace sdl {

namespace {

constexpr int kWeightOne = 256;

// The linear tap of output pixel x: its centre, in pixels of the enlarged
// source, is u = (x + 1/2) * enlarged / target - 1/2, kept in integers as
// numerator / denominator.
ScaleTap linearTap(int x, int source, int target, int factor) {
  const int64_t enlarged = int64_t{source} * factor;
  const int64_t denominator = 2 * int64_t{target};
  const int64_t numerator = std::clamp<int64_t>((2 * int64_t{x} + 1) * enlarged - target, 0,
                                                (enlarged - 1) * denominator);
  const int64_t left = numerator / denominator;
  const int64_t remainder = numerator % denominator;
  const int first = static_cast<int>(left / factor);
  const int second = static_cast<int>(std::min(left + 1, enlarged - 1) / factor);
  const int weight =
      static_cast<int>((2 * kWeightOne * remainder + denominator) / (2 * denominator));
  if (first == second || weight == 0) return {first, first, 0};
  if (weight == kWeightOne) return {second, second, 0};
  return {first, second, weight};
}

ScaleTap nearestTap(int x, int source, int target) {
  const int pixel = static_cast<int>((2 * int64_t{x} + 1) * source / (2 * int64_t{target}));
  const int clamped = std::min(pixel, source - 1);
  return {clamped, clamped, 0};
}

// The column blend wants the second pixel right after the first: a lone last
// pixel becomes the second of its left neighbour, at full weight.
void pairColumns(const std::vector<ScaleTap>& columns, int sourceWidth, std::vector<int>& first,
                 std::vector<int>& weight) {
  first.resize(columns.size());
  weight.resize(columns.size());
  for (size_t x = 0; x < columns.size(); ++x) {
    const bool last = columns[x].weight == 0 && columns[x].first == sourceWidth - 1;
    first[x] = last ? columns[x].first - 1 : columns[x].first;
    weight[x] = last ? kWeightOne : columns[x].weight;
  }
}

}  // namespace

std::vector<ScaleTap> scaleTaps(int source, int target, int factor, bool linear) {
  std::vector<ScaleTap> taps(static_cast<size_t>(std::max(target, 0)));
  for (int x = 0; x < target; ++x) {
    taps[x] =
        linear ? linearTap(x, source, target, std::max(factor, 1)) : nearestTap(x, source, target);
  }
  return taps;
}

void PictureScaler::prepare(int sourceWidth, int sourceHeight, const PictureLayout& layout) {
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  prepareColumns(scaleTaps(sourceWidth, layout.width, layout.upscale, layout.linear));
  rows_ = scaleTaps(sourceHeight, layout.height, layout.upscale, layout.linear);
}

void PictureScaler::prepareColumns(const std::vector<ScaleTap>& columns) {
  const size_t width = columns.size();
  firstColumn_.resize(width);
  for (size_t x = 0; x < width; ++x) firstColumn_[x] = columns[x].first;
  repeat_ = static_cast<int>(width) / std::max(sourceWidth_, 1);
  bool repeated = repeat_ * static_cast<size_t>(sourceWidth_) == width;
  for (size_t x = 0; repeated && x < width; ++x) {
    repeated = columns[x].weight == 0 && columns[x].first == static_cast<int>(x) / repeat_;
  }
  if (repeated) {
    columns_ = repeat_ == 1 ? Columns::Same : Columns::Repeated;
  } else if (sourceWidth_ < 2) {
    columns_ = Columns::Gathered;
  } else {
    columns_ = Columns::Blended;
    std::vector<int> first;
    std::vector<int> weight;
    pairColumns(columns, sourceWidth_, first, weight);
    columnBlend_.prepare(first, weight);
  }
  for (Slot& slot : slots_) {
    slot.pixels.resize(width);
    slot.source = -1;
  }
}

void PictureScaler::scaleRow(const uint32_t* source, uint32_t* target) {
  const size_t width = firstColumn_.size();
  switch (columns_) {
    case Columns::Same:
      std::memcpy(target, source, width * sizeof(uint32_t));
      return;
    case Columns::Repeated:
      for (int x = 0; x < sourceWidth_; ++x) std::fill_n(target + x * repeat_, repeat_, source[x]);
      return;
    case Columns::Gathered:
      for (size_t x = 0; x < width; ++x) target[x] = source[firstColumn_[x]];
      return;
    case Columns::Blended:
      columnBlend_.run(source, target);
      return;
  }
}

const uint32_t* PictureScaler::scaledRow(const uint32_t* source, int sourcePitch, int row) {
  Slot& slot = slots_[row & 1];
  if (slot.source != row) {
    scaleRow(source + int64_t{row} * sourcePitch, slot.pixels.data());
    slot.source = row;
  }
  return slot.pixels.data();
}

// Output rows in order, each a copy of one source row scaled to the target's
// width or a blend of two. The scaled rows stay in the cache; the target is
// only written, each pixel once.
void PictureScaler::scale(const uint32_t* source, int sourcePitch, uint32_t* target,
                          int targetPitch) {
  const size_t width = firstColumn_.size();
  for (Slot& slot : slots_) slot.source = -1;
  for (size_t y = 0; y < rows_.size(); ++y) {
    const ScaleTap& row = rows_[y];
    uint32_t* out = target + static_cast<int64_t>(y) * targetPitch;
    const uint32_t* first = scaledRow(source, sourcePitch, row.first);
    if (row.weight == 0) {
      writeCopy(out, first, width);
    } else {
      writeBlend(out, first, scaledRow(source, sourcePitch, row.second), row.weight, width);
    }
  }
  finishWrites();
}

}  // namespace sdl
