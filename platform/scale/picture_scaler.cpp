#include "platform/scale/picture_scaler.h"

#include <algorithm>

namespace scale {

namespace {

size_t mostTaps(const std::vector<Taps>& all) {
  size_t most = 1;
  for (const Taps& taps : all) most = std::max(most, taps.weights.size());
  return most;
}

// The column blend wants the second pixel right after the first: a lone last
// pixel becomes the second of its left neighbour, at full weight.
void pairColumns(const std::vector<Taps>& columns, int sourceWidth, std::vector<int>& first,
                 std::vector<int>& weight) {
  first.resize(columns.size());
  weight.resize(columns.size());
  for (size_t x = 0; x < columns.size(); ++x) {
    const Taps& taps = columns[x];
    const bool last = taps.weights.size() == 1 && taps.first == sourceWidth - 1;
    first[x] = last ? taps.first - 1 : taps.first;
    weight[x] = last ? kWeightOne : taps.weights.size() == 2 ? taps.weights[1] : 0;
  }
}

// Asks for a source row's cache lines while the row before is being scaled:
// in the player the column pass otherwise waited on each row's first loads,
// the frame just drawn having left the cache.
void prefetchRow(const uint32_t* row, int width) {
  constexpr int kLine = 64 / sizeof(uint32_t);
  for (int x = 0; x < width; x += kLine) __builtin_prefetch(row + x);
}

}  // namespace

void PictureScaler::prepare(int sourceWidth, int sourceHeight, const PictureLayout& layout) {
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  prepareColumns(layoutTaps(sourceWidth, layout.width, layout));
  const std::vector<Taps> rows = layoutTaps(sourceHeight, layout.height, layout);
  prepareRows(rows);
  slots_.assign(std::max<size_t>(2, mostTaps(rows)), Slot{-1, std::vector<uint32_t>(width_)});
  filtered_.resize(slots_.size());
}

void PictureScaler::prepareRows(const std::vector<Taps>& rows) {
  rows_.clear();
  rowWeights_.clear();
  for (const Taps& taps : rows) {
    rows_.push_back({taps.first, static_cast<int>(taps.weights.size()), rowWeights_.size()});
    rowWeights_.insert(rowWeights_.end(), taps.weights.begin(), taps.weights.end());
  }
}

void PictureScaler::prepareColumns(const std::vector<Taps>& columns) {
  width_ = columns.size();
  const size_t taps = mostTaps(columns);
  repeat_ = static_cast<int>(width_) / std::max(sourceWidth_, 1);
  bool repeated = taps == 1 && repeat_ * static_cast<size_t>(sourceWidth_) == width_;
  for (size_t x = 0; repeated && x < width_; ++x) {
    repeated = columns[x].first == static_cast<int>(x) / repeat_;
  }
  if (repeated) {
    columns_ = repeat_ == 1 ? Columns::Same : Columns::Repeated;
  } else if (taps == 1) {
    columns_ = Columns::Gathered;
    std::vector<int> first(width_);
    for (size_t x = 0; x < width_; ++x) first[x] = columns[x].first;
    columnPick_.prepare(first, sourceWidth_, kernels_);
  } else if (taps == 2) {
    columns_ = Columns::Blended;
    std::vector<int> first;
    std::vector<int> weight;
    pairColumns(columns, sourceWidth_, first, weight);
    columnBlend_.prepare(first, weight, sourceWidth_, kernels_);
  } else {
    columns_ = Columns::Filtered;
    columnFilter_.prepare(columns, sourceWidth_);
  }
}

void PictureScaler::scaleColumns(const uint32_t* source, uint32_t* target) const {
  switch (columns_) {
    case Columns::Same:  // repeat_ is 1; scaledRow serves the source row itself
    case Columns::Repeated:
      for (int x = 0; x < sourceWidth_; ++x) std::fill_n(target + x * repeat_, repeat_, source[x]);
      return;
    case Columns::Gathered:
      columnPick_.run(source, target);
      return;
    case Columns::Blended:
      columnBlend_.run(source, target);
      return;
    case Columns::Filtered:
      columnFilter_.run(source, target);
      return;
  }
}

const uint32_t* PictureScaler::scaledRow(const uint32_t* source, int sourcePitch, int row) {
  // At the source's width the source row itself serves.
  if (columns_ == Columns::Same) return source + int64_t{row} * sourcePitch;
  Slot& slot = slots_[static_cast<size_t>(row) % slots_.size()];
  if (slot.source != row) {
    if (row + 1 < sourceHeight_) prefetchRow(source + int64_t{row + 1} * sourcePitch, sourceWidth_);
    scaleColumns(source + int64_t{row} * sourcePitch, slot.pixels.data());
    slot.source = row;
  }
  return slot.pixels.data();
}

void PictureScaler::writeRow(const uint32_t* source, int sourcePitch, const Row& row, uint32_t* out,
                             RowStore store) {
  const uint32_t* first = scaledRow(source, sourcePitch, row.first);
  const int* weights = &rowWeights_[row.offset];
  switch (row.count) {
    case 1:
      writeCopy(out, first, width_, store, kernels_);
      return;
    case 2:
      writeBlend(out, first, scaledRow(source, sourcePitch, row.first + 1), weights[1], width_,
                 store, kernels_);
      return;
    default:
      for (int t = 0; t < row.count; ++t) {
        filtered_[t] = scaledRow(source, sourcePitch, row.first + t);
      }
      filterRows(filtered_.data(), weights, static_cast<size_t>(row.count), out, width_, sums_);
      return;
  }
}

// Output rows in order, each a copy of one source row scaled to the target's
// width or a blend of two (or, reducing, of more). The scaled rows stay in
// the cache; the target is only written, each pixel once.
void PictureScaler::scale(const uint32_t* source, int sourcePitch, uint32_t* target,
                          int targetPitch) {
  for (Slot& slot : slots_) slot.source = -1;
  for (size_t y = 0; y < rows_.size(); ++y) {
    writeRow(source, sourcePitch, rows_[y], target + static_cast<int64_t>(y) * targetPitch,
             RowStore::Streamed);
  }
  finishWrites();
}

void PictureScaler::scaleRow(const uint32_t* source, int sourcePitch, int y, uint32_t* target) {
  if (y == 0) {
    for (Slot& slot : slots_) slot.source = -1;
  }
  writeRow(source, sourcePitch, rows_[static_cast<size_t>(y)], target, RowStore::Cached);
}

}  // namespace scale
