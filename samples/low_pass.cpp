#include "samples/low_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "samples/show_format.h"

namespace media {
namespace {

constexpr double kPassEdge = 5000;
constexpr double kStopEdge = kShowTuneRate / 4.0;  // each channel's Nyquist frequency
constexpr double kAttenuation = 90;                // dB, in the stop band

// The modified Bessel function of the first kind, order 0, by its series.
double besselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 50 && term > 1e-12 * sum; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// A windowed sinc (Kaiser window) with its cut-off between the edges, its
// length and window from the usual Kaiser design rules.
std::vector<double> design() {
  const double rate = kShowTuneRate;
  const double width = 2 * std::numbers::pi * (kStopEdge - kPassEdge) / rate;
  const int half = static_cast<int>(std::ceil((kAttenuation - 7.95) / (2.285 * width) / 2));
  const double beta = 0.1102 * (kAttenuation - 8.7);
  const double cutoff = (kPassEdge + kStopEdge) / 2 / rate;  // cycles per sample
  std::vector<double> taps(2 * size_t(half) + 1);
  double sum = 0;
  for (int i = -half; i <= half; ++i) {
    const double r = double(i) / half;
    const double window = besselI0(beta * std::sqrt(1 - r * r)) / besselI0(beta);
    const double sinc =
        i == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * i) / (std::numbers::pi * i);
    taps[size_t(i + half)] = sinc * window;
    sum += taps[size_t(i + half)];
  }
  for (double& tap : taps) tap /= sum;  // exactly unity at 0 Hz
  return taps;
}

}  // namespace

std::vector<float> lowPassForTheShow(const std::vector<float>& samples) {
  static const std::vector<double> design_ = design();
  static const std::vector<float> taps(design_.begin(), design_.end());
  const auto half = static_cast<std::ptrdiff_t>(taps.size() / 2);
  const auto count = static_cast<std::ptrdiff_t>(samples.size());
  // Silence beyond both ends, so every output sample sees a whole window;
  // the taps are symmetric, so each pair of samples shares one product.
  std::vector<float> padded(samples.size() + 2 * size_t(half), 0.0f);
  std::copy(samples.begin(), samples.end(), padded.begin() + half);
  std::vector<float> out(samples.size());
  const float centre = taps[size_t(half)];
  for (std::ptrdiff_t n = 0; n < count; ++n) {
    const float* middle = &padded[size_t(n + half)];
    float sum = centre * middle[0];
    for (std::ptrdiff_t k = 1; k <= half; ++k)
      sum += taps[size_t(half + k)] * (middle[k] + middle[-k]);
    out[size_t(n)] = sum;
  }
  return out;
}

}  // namespace media
