/*
 * Scales RGB frames to a fixed size, keeping their proportions and centring the picture between
 * black borders. The result is that of repeating each source pixel a whole number of times and
 * then reducing with a triangle filter, but the enlarged picture is never built: the constructor
 * folds both steps into weights on source pixels, for each axis. scale() applies them across each
 * source row, then down over those rows, in whole numbers. Working memory belongs to the caller's
 * Scratch, so scale() leaves the scaler unchanged.
 */
#include "tools/capture/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace capture {
namespace {

constexpr int kRowShift = 6;  // source x weight -> 1/256 units
// Row values carry 8 bits of fraction and weights 14 (the 6 shifted off plus those 8), so 22 bits
// come off here. White makes 255 x 256 x 16384, about 1.07 billion, which fits 32 bits.
constexpr int kColumnShift = 22;

// Rounds up, for positive numbers: 1440 over 800 gives 2.
int ceilDiv(int a, int b) {
  return (a + b - 1) / b;
}

// Spreads `first`/`weights` of every output pixel over a fixed tap count,
// moving `first` back at the far edge so every tap stays inside the source.
void padTaps(const std::vector<SharpScaler::Taps>& taps, int inputs, int& count,
             std::vector<int>& firsts, std::vector<int32_t>& weights) {
  count = 1;
  for (const auto& t : taps) count = std::max(count, static_cast<int>(t.weights.size()));
  firsts.clear();
  weights.assign(taps.size() * count, 0);
  for (size_t j = 0; j < taps.size(); ++j) {
    // With 10 inputs and 3 taps, a pixel that needs only source 9 gets first 7 and the weights 0,
    // 0, w. The tap count can't exceed the inputs, so this doesn't go below 0.
    const int first = std::min(taps[j].first, inputs - count);
    firsts.push_back(first);
    const int offset = taps[j].first - first;
    std::copy(taps[j].weights.begin(), taps[j].weights.end(), weights.begin() + j * count + offset);
  }
}

// One row of the source at the new width, for a fixed tap count.
template <int kTaps>
void rowPass(const uint8_t* source, uint16_t* out, int outputs, int taps, const int* firsts,
             const int32_t* weights) {
  // A count fixed at compile time lets the compiler unroll the inner loop; kTaps 0 means the count
  // given at run time.
  const int count = kTaps > 0 ? kTaps : taps;
  for (int j = 0; j < outputs; ++j) {
    const uint8_t* p = source + firsts[j] * 3;
    const int32_t* w = weights + j * count;
    int32_t r = 0, g = 0, b = 0;
    for (int t = 0; t < count; ++t) {
      r += w[t] * p[3 * t];
      g += w[t] * p[3 * t + 1];
      b += w[t] * p[3 * t + 2];
    }
    constexpr int32_t half = 1 << (kRowShift - 1);
    // The weights of a pixel add up to one, so the largest value is 255 x 256 = 65280, which fits
    // 16 bits. Adding half rounds to the nearest.
    out[3 * j] = static_cast<uint16_t>((r + half) >> kRowShift);
    out[3 * j + 1] = static_cast<uint16_t>((g + half) >> kRowShift);
    out[3 * j + 2] = static_cast<uint16_t>((b + half) >> kRowShift);
  }
}

}  // namespace

// For 800 x 600 shown in 1920 x 1080 the height is the limit: the picture becomes 1440 x 1080, the
// factor 2, and the borders left and right 240 each. The comparison multiplies in 64 bits to avoid
// both division and overflow.
SharpLayout sharpLayout(int sourceWidth, int sourceHeight, int width, int height) {
  SharpLayout layout;
  layout.width = width;
  layout.height = height;
  if (int64_t{width} * sourceHeight <= int64_t{height} * sourceWidth) {
    layout.shownWidth = width;
    layout.shownHeight =
        static_cast<int>(std::lrint(static_cast<double>(width) * sourceHeight / sourceWidth));
  } else {
    layout.shownHeight = height;
    layout.shownWidth =
        static_cast<int>(std::lrint(static_cast<double>(height) * sourceWidth / sourceHeight));
  }
  // A very long, thin source could round to 0 pixels on one side; at least one is kept.
  layout.shownWidth = std::clamp(layout.shownWidth, 1, width);
  layout.shownHeight = std::clamp(layout.shownHeight, 1, height);
  // The smallest whole factor that makes the source at least as large as the shown picture on both
  // axes, so the filter step doesn't have to enlarge.
  layout.factor = std::max(
      {1, ceilDiv(layout.shownWidth, sourceWidth), ceilDiv(layout.shownHeight, sourceHeight)});
  layout.left = (width - layout.shownWidth) / 2;
  layout.top = (height - layout.shownHeight) / 2;
  return layout;
}

// Two inputs, factor 2 and three outputs: the middle pixel is centred at 2 of 4 enlarged pixels
// and takes equal weight from 1 and 2, so half of each source pixel. The outer two draw on one
// source pixel alone and copy it, which is what keeps edges sharp.
std::vector<SharpScaler::Taps> SharpScaler::axisTaps(int inputs, int factor, int outputs) {
  const int enlarged = inputs * factor;
  const double scale = static_cast<double>(outputs) / enlarged;
  // The triangle reaches one pixel either side, counted in whichever pixels
  // are larger: the enlarged ones or the output's.
  const double radius = std::max(1.0, 1.0 / scale);
  std::vector<Taps> all;
  for (int j = 0; j < outputs; ++j) {
    const double centre = (j + 0.5) / scale;  // in enlarged pixels
    // The range is cut at the picture's edges and a little wide elsewhere; weights of zero or less
    // are dropped below, and dividing by `total` makes up for what was cut off.
    const int low = std::max(0, static_cast<int>(std::floor(centre - radius)));
    const int high = std::min(enlarged - 1, static_cast<int>(std::ceil(centre + radius)));
    std::map<int, double> bySource;
    double total = 0;
    for (int i = low; i <= high; ++i) {
      const double weight = 1.0 - std::abs(i + 0.5 - centre) / radius;
      if (weight <= 0) continue;
      bySource[i / factor] += weight;
      total += weight;
    }
    Taps taps;
    // The map is sorted, so its ends give the range of sources. It isn't empty: some enlarged
    // pixel lies within half a pixel of the centre, and the radius is at least 1.
    taps.first = bySource.begin()->first;
    taps.weights.assign(bySource.rbegin()->first - taps.first + 1, 0);
    for (const auto& [source, weight] : bySource) {
      taps.weights[source - taps.first] =
          static_cast<int32_t>(std::lrint(weight / total * kWeightOne));
    }
    // Rounding may leave the sum a little off: the largest weight takes it up.
    int32_t sum = 0;
    // The sum must be exact for an area of one colour to keep that colour.
    for (int32_t w : taps.weights) sum += w;
    *std::max_element(taps.weights.begin(), taps.weights.end()) += kWeightOne - sum;
    all.push_back(std::move(taps));
  }
  return all;
}

SharpScaler::SharpScaler(int sourceWidth, int sourceHeight, int width, int height)
    : layout_(sharpLayout(sourceWidth, sourceHeight, width, height)),
      sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight) {
  padTaps(axisTaps(sourceWidth, layout_.factor, layout_.shownWidth), sourceWidth, tapsAcross_,
          firstAcross_, weightsAcross_);
  padTaps(axisTaps(sourceHeight, layout_.factor, layout_.shownHeight), sourceHeight, tapsDown_,
          firstDown_, weightsDown_);
}

void SharpScaler::scale(const RgbFrame& in, RgbFrame& out, Scratch& scratch) const {
  const size_t bytes = static_cast<size_t>(layout_.width) * layout_.height * 3;
  // A buffer that already has the right size is taken as one drawn before, and what lies in its
  // borders stays.
  if (out.width != layout_.width || out.height != layout_.height || out.rgb.size() != bytes) {
    // The borders are black once and for all: only the picture is redrawn.
    out.width = layout_.width;
    out.height = layout_.height;
    out.rgb.assign(bytes, 0);
  }
  scaleRows(in, scratch);
  scaleColumns(scratch, out);
}

// Reads as many rows and columns as the constructor was told, so `in` must have that source size.
void SharpScaler::scaleRows(const RgbFrame& in, Scratch& scratch) const {
  const int outputs = layout_.shownWidth;
  scratch.rows.resize(static_cast<size_t>(sourceHeight_) * outputs * 3);
  for (int y = 0; y < sourceHeight_; ++y) {
    const uint8_t* source = in.at(0, y);
    uint16_t* out = scratch.rows.data() + static_cast<size_t>(y) * outputs * 3;
    const int* firsts = firstAcross_.data();
    const int32_t* weights = weightsAcross_.data();
    // Small tap counts get their own compiled loop; the results are the same as with the general
    // one.
    switch (tapsAcross_) {
      case 1:
        rowPass<1>(source, out, outputs, 1, firsts, weights);
        break;
      case 2:
        rowPass<2>(source, out, outputs, 2, firsts, weights);
        break;
      case 3:
        rowPass<3>(source, out, outputs, 3, firsts, weights);
        break;
      default:
        rowPass<0>(source, out, outputs, tapsAcross_, firsts, weights);
        break;
    }
  }
}

void SharpScaler::scaleColumns(Scratch& scratch, RgbFrame& out) const {
  const size_t values = static_cast<size_t>(layout_.shownWidth) * 3;
  scratch.sums.resize(values);
  uint32_t* sums = scratch.sums.data();
  for (int j = 0; j < layout_.shownHeight; ++j) {
    // Starting from half a unit makes the final shift round to the nearest.
    std::fill(sums, sums + values, 1u << (kColumnShift - 1));
    for (int t = 0; t < tapsDown_; ++t) {
      const auto weight = static_cast<uint32_t>(weightsDown_[j * tapsDown_ + t]);
      // Skips taps that padTaps added to fill up the count.
      if (weight == 0) continue;
      const uint16_t* row = scratch.rows.data() + (firstDown_[j] + t) * values;
      // Adds a whole row at a time, so memory is read in order instead of jumping from row to row
      // for each pixel.
      for (size_t x = 0; x < values; ++x) sums[x] += weight * row[x];
    }
    uint8_t* target =
        out.rgb.data() + (static_cast<size_t>(layout_.top + j) * layout_.width + layout_.left) * 3;
    for (size_t x = 0; x < values; ++x) target[x] = static_cast<uint8_t>(sums[x] >> kColumnShift);
  }
}

}  // namespace capture
