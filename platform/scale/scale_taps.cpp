/*
 * Turns a source and a target length into one Taps per output pixel, along a single axis.
 * layoutTaps picks the way: nearest-neighbour gives one full weight, while the triangle gathers
 * fractional shares per source pixel, which roundedTaps makes integers. The enlargement is never
 * built, only its indices are walked. The source must be above zero; a target of zero or less
 * gives an empty list.
 */
#include "platform/scale/scale_taps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace scale {

namespace {

// Rounds shares summing to one to 256ths that sum to kWeightOne exactly: the
// largest takes what rounding each leaves over. Zero weights at the ends go.
Taps roundedTaps(int first, const std::vector<double>& shares) {
  Taps taps;
  taps.first = first;
  int total = 0;
  for (const double share : shares) {
    // Three shares of 1/3 round to 85 each, 255 in all, so the first of them ends as 86.
    taps.weights.push_back(static_cast<int>(std::nearbyint(share * kWeightOne)));
    total += taps.weights.back();
  }
  *std::max_element(taps.weights.begin(), taps.weights.end()) += kWeightOne - total;
  while (taps.weights.back() == 0) taps.weights.pop_back();
  const auto leading = std::find_if(taps.weights.begin(), taps.weights.end(),
                                    [](int weight) { return weight != 0; });
  // Moved before the erase, which invalidates `leading`.
  taps.first += static_cast<int>(std::distance(taps.weights.begin(), leading));
  taps.weights.erase(taps.weights.begin(), leading);
  return taps;
}

}  // namespace

std::vector<Taps> nearestTaps(int source, int target) {
  std::vector<Taps> all(static_cast<size_t>(std::max(target, 0)));
  for (int x = 0; x < target; ++x) {
    // (x + 1/2) * source / target in whole numbers: 4 pixels to 3 takes 0, 2 and 3.
    const auto pixel = static_cast<int>((2 * int64_t{x} + 1) * source / (2 * int64_t{target}));
    all[x] = {std::min(pixel, source - 1), {kWeightOne}};
  }
  return all;
}

std::vector<Taps> triangleTaps(int source, int target, int factor, double radius) {
  const int64_t enlarged = int64_t{source} * factor;
  std::vector<Taps> all;
  all.reserve(static_cast<size_t>(std::max(target, 0)));
  for (int x = 0; x < target; ++x) {
    const double centre = (x + 0.5) * static_cast<double>(enlarged) / target;
    const auto low = std::max<int64_t>(0, static_cast<int64_t>(std::floor(centre - radius)));
    const auto high =
        std::min<int64_t>(enlarged - 1, static_cast<int64_t>(std::ceil(centre + radius)));
    const auto first = static_cast<int>(low / factor);
    std::vector<double> shares(static_cast<size_t>(high / factor - first + 1), 0.0);
    double total = 0;
    for (int64_t i = low; i <= high; ++i) {
      const double weight = 1.0 - std::abs(static_cast<double>(i) + 0.5 - centre) / radius;
      if (weight <= 0) continue;
      // From 2 pixels to 3 with factor 2 and radius 1, output pixel 1 is centred at 2.0: enlarged
      // pixels 1 and 2 weigh 0.5 each, for source pixels 0 and 1, giving {128, 128}.
      shares[static_cast<size_t>(i / factor - first)] += weight;
      total += weight;
    }
    for (double& share : shares) share /= total;
    all.push_back(roundedTaps(first, shares));
  }
  return all;
}

std::vector<Taps> layoutTaps(int source, int target, const PictureLayout& layout) {
  if (!layout.linear) return nearestTaps(source, target);
  const double radius = std::max(1.0, static_cast<double>(source) / target);
  return triangleTaps(source, target, std::max(layout.upscale, 1), radius);
}

}  // namespace scale
