#include "programs/capture/sharp_scaler.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/pixel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace capture {
namespace {

// Across, each source pixel is spread over one 64-bit word, a 21-bit field
// for each of red, green and blue, so one multiply weighs all three: with
// weights in 1/8192 a field never exceeds 255 * 8192 < 2^21.
constexpr uint32_t kAcrossOne = 1 << 13;
constexpr int kFieldBits = 21;
constexpr uint64_t kField = (uint64_t{1} << kFieldBits) - 1;
constexpr int kToRowUnits = 13 - 8;  // 1/8192 -> 1/256

// Down, rows in 1/256 are weighed in 16 bits: weights in 1/65536 and the
// top half of each product. A weight of exactly one is a copy.
constexpr uint32_t kDownOne = 1 << 16;

int ceilDiv(int a, int b) {
  return (a + b - 1) / b;
}

// Spreads the taps of every output pixel over a fixed count, moving `first`
// back at the far edge so every tap stays inside the source.
void padTaps(const std::vector<SharpScaler::Taps>& taps, int inputs, int& count,
             std::vector<int>& firsts, std::vector<uint32_t>& weights) {
  count = 1;
  for (const auto& t : taps) count = std::max(count, static_cast<int>(t.weights.size()));
  firsts.clear();
  weights.assign(taps.size() * count, 0);
  for (size_t j = 0; j < taps.size(); ++j) {
    const int first = std::min(taps[j].first, inputs - count);
    firsts.push_back(first);
    std::copy(taps[j].weights.begin(), taps[j].weights.end(),
              weights.begin() + j * count + (taps[j].first - first));
  }
}

template <bool kRedHigh>
void spreadRow(const uint32_t* pixels, int count, uint64_t* out) {
  for (int x = 0; x < count; ++x) {
    const platform::Rgb c = platform::unpackPixel(pixels[x], kRedHigh);
    out[x] =
        uint64_t{c.red} | uint64_t{c.green} << kFieldBits | uint64_t{c.blue} << (2 * kFieldBits);
  }
}

uint16_t rowUnits(uint64_t sum, int field) {
  constexpr uint64_t half = uint64_t{1} << (kToRowUnits - 1);
  return static_cast<uint16_t>((((sum >> (field * kFieldBits)) & kField) + half) >> kToRowUnits);
}

// One spread row at the new width, for a fixed tap count (0: any).
template <int kTaps>
void rowPass(const uint64_t* spread, uint16_t* out, int outputs, int taps, const int* firsts,
             const uint32_t* weights) {
  const int count = kTaps > 0 ? kTaps : taps;
  for (int j = 0; j < outputs; ++j) {
    const uint64_t* p = spread + firsts[j];
    const uint32_t* w = weights + j * count;
    uint64_t sum = 0;
    for (int t = 0; t < count; ++t) sum += w[t] * p[t];
    out[3 * j] = rowUnits(sum, 0);
    out[3 * j + 1] = rowUnits(sum, 1);
    out[3 * j + 2] = rowUnits(sum, 2);
  }
}

// sums[x] += (row[x] * weight) >> 16, the top half of a 16-bit product.
void addWeighted(const uint16_t* row, uint16_t weight, uint16_t* sums, size_t count) {
  size_t x = 0;
#if defined(__SSE2__)
  const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
  for (; x + 8 <= count; x += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    __m128i* s = reinterpret_cast<__m128i*>(sums + x);
    _mm_storeu_si128(s, _mm_add_epi16(_mm_loadu_si128(s), _mm_mulhi_epu16(v, w)));
  }
#endif
  for (; x < count; ++x) {
    sums[x] = static_cast<uint16_t>(sums[x] + ((uint32_t{row[x]} * weight) >> 16));
  }
}

}  // namespace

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
  layout.shownWidth = std::clamp(layout.shownWidth, 1, width);
  layout.shownHeight = std::clamp(layout.shownHeight, 1, height);
  layout.factor = std::max(
      {1, ceilDiv(layout.shownWidth, sourceWidth), ceilDiv(layout.shownHeight, sourceHeight)});
  layout.left = (width - layout.shownWidth) / 2;
  layout.top = (height - layout.shownHeight) / 2;
  return layout;
}

std::vector<SharpScaler::Taps> SharpScaler::axisTaps(int inputs, int factor, int outputs,
                                                     uint32_t one) {
  const int enlarged = inputs * factor;
  const double scale = static_cast<double>(outputs) / enlarged;
  // The triangle reaches one pixel either side, counted in whichever pixels
  // are larger: the enlarged ones or the output's.
  const double radius = std::max(1.0, 1.0 / scale);
  std::vector<Taps> all;
  for (int j = 0; j < outputs; ++j) {
    const double centre = (j + 0.5) / scale;  // in enlarged pixels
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
    std::map<int, uint32_t> rounded;
    int64_t sum = 0;
    for (const auto& [source, weight] : bySource) {
      const auto w = static_cast<uint32_t>(std::lrint(weight / total * one));
      if (w > 0) rounded[source] = w;
      sum += w;
    }
    // Rounding may leave the sum a little off: the largest weight takes it up.
    auto largest =
        std::max_element(rounded.begin(), rounded.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    largest->second = static_cast<uint32_t>(largest->second + (int64_t{one} - sum));
    Taps taps;
    taps.first = rounded.begin()->first;
    taps.weights.assign(rounded.rbegin()->first - taps.first + 1, 0);
    for (const auto& [source, weight] : rounded) taps.weights[source - taps.first] = weight;
    all.push_back(std::move(taps));
  }
  return all;
}

SharpScaler::SharpScaler(int sourceWidth, int sourceHeight, int width, int height)
    : layout_(sharpLayout(sourceWidth, sourceHeight, width, height)),
      sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight) {
  padTaps(axisTaps(sourceWidth, layout_.factor, layout_.shownWidth, kAcrossOne), sourceWidth,
          tapsAcross_, firstAcross_, weightsAcross_);
  padTaps(axisTaps(sourceHeight, layout_.factor, layout_.shownHeight, kDownOne), sourceHeight,
          tapsDown_, firstDown_, weightsDown_);
}

void SharpScaler::scale(const headless::Image& in, RgbFrame& out, Scratch& scratch) const {
  const size_t bytes = static_cast<size_t>(layout_.width) * layout_.height * 3;
  if (out.width != layout_.width || out.height != layout_.height || out.rgb.size() != bytes) {
    // The borders are black once and for all: only the picture is redrawn.
    out.width = layout_.width;
    out.height = layout_.height;
    out.rgb.assign(bytes, 0);
  }
  scaleRows(in, scratch);
  scaleColumns(scratch, out);
}

void SharpScaler::scaleRows(const headless::Image& in, Scratch& scratch) const {
  const int outputs = layout_.shownWidth;
  scratch.spread.resize(static_cast<size_t>(sourceWidth_));
  scratch.rows.resize(static_cast<size_t>(sourceHeight_) * outputs * 3);
  const int* firsts = firstAcross_.data();
  const uint32_t* weights = weightsAcross_.data();
  for (int y = 0; y < sourceHeight_; ++y) {
    const uint32_t* pixels = in.pixels + static_cast<size_t>(y) * in.width;
    uint64_t* spread = scratch.spread.data();
    if (in.redHigh) {
      spreadRow<true>(pixels, sourceWidth_, spread);
    } else {
      spreadRow<false>(pixels, sourceWidth_, spread);
    }
    uint16_t* out = scratch.rows.data() + static_cast<size_t>(y) * outputs * 3;
    switch (tapsAcross_) {
      case 1:
        rowPass<1>(spread, out, outputs, 1, firsts, weights);
        break;
      case 2:
        rowPass<2>(spread, out, outputs, 2, firsts, weights);
        break;
      case 3:
        rowPass<3>(spread, out, outputs, 3, firsts, weights);
        break;
      default:
        rowPass<0>(spread, out, outputs, tapsAcross_, firsts, weights);
        break;
    }
  }
}

void SharpScaler::scaleColumns(Scratch& scratch, RgbFrame& out) const {
  const size_t values = static_cast<size_t>(layout_.shownWidth) * 3;
  scratch.sums.resize(values);
  uint16_t* sums = scratch.sums.data();
  for (int j = 0; j < layout_.shownHeight; ++j) {
    const uint32_t* weights = weightsDown_.data() + j * tapsDown_;
    const uint16_t* first = scratch.rows.data() + firstDown_[j] * values;
    uint8_t* target =
        out.rgb.data() + (static_cast<size_t>(layout_.top + j) * layout_.width + layout_.left) * 3;
    const auto copy = std::find(weights, weights + tapsDown_, kDownOne);
    if (copy != weights + tapsDown_) {
      const uint16_t* row = first + (copy - weights) * values;
      for (size_t x = 0; x < values; ++x) target[x] = static_cast<uint8_t>((row[x] + 128) >> 8);
      continue;
    }
    std::fill(sums, sums + values, uint16_t{0});
    for (int t = 0; t < tapsDown_; ++t) {
      // Below one here, so 16 bits hold it.
      const auto weight = static_cast<uint16_t>(weights[t]);
      if (weight != 0) addWeighted(first + t * values, weight, sums, values);
    }
    for (size_t x = 0; x < values; ++x) target[x] = static_cast<uint8_t>((sums[x] + 128) >> 8);
  }
}

}  // namespace capture
