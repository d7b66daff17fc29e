/*
 * Measures pitch from upward zero crossings, over a whole recording or over back-to-back windows
 * of it.
 */
#include "tests/support/tone.h"

namespace support {

double tonePitch(std::span<const int16_t> samples, double rate) {
  double first = -1;
  double last = -1;
  int crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    const int before = samples[i - 1];
    const int after = samples[i];
    if (before < 0 && after >= 0) {
      // Samples -100 and 300 at indices 4 and 5 cross at 4 + 100/400 = 4.25. The test above keeps
      // the divisor positive.
      last = static_cast<double>(i - 1) + static_cast<double>(-before) / (after - before);
      if (first < 0) first = last;
      ++crossings;
    }
  }
  return crossings < 2 ? 0 : (crossings - 1) * rate / (last - first);
}

std::vector<double> windowPitches(std::span<const int16_t> samples, double rate,
                                  double windowSeconds) {
  const auto window = static_cast<size_t>(windowSeconds * rate);
  std::vector<double> result;
  // A window of zero samples would never advance; a shorter tail is dropped.
  for (size_t start = 0; window > 0 && start + window <= samples.size(); start += window) {
    result.push_back(tonePitch(samples.subspan(start, window), rate));
  }
  return result;
}

}  // namespace support
