// A tune whose last page states far more samples than it holds loops over
// what it holds: before, it played once and then hours of silence.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "samples/vorbis_encode.h"
#include "tests/support/harness.h"
#include "tests/support/ogg_pages.h"

namespace {

TEST(StatedLength, ATuneStatingHoursLoopsOverWhatItHolds) {
  // One second of 441 Hz mono at 22050 Hz, stating 1,073,741,000 samples. A
  // little noise spreads it over several pages, so that the total comes from
  // the last page alone.
  std::vector<int16_t> pcm(22050);
  uint32_t noise = 12345;
  for (size_t i = 0; i < pcm.size(); ++i) {
    noise = noise * 1664525u + 1013904223u;
    pcm[i] =
        static_cast<int16_t>(std::lrint(12000 * std::sin(2 * std::numbers::pi * 441 * i / 22050)) +
                             static_cast<int32_t>(noise >> 16) % 3000 - 1500);
  }
  support::ScratchDir dir;
  const std::vector<uint8_t> tune = media::encodeVorbis(pcm, 1, 22050, 0.6f);
  ASSERT_GE(support::oggPages(tune).size(), 4u);  // two of headers, two or more of sound
  dir.write("music.ogg", support::withLastGranule(tune, 1073741000));
  headless::HeadlessDevice device;
  std::vector<int16_t> left;
  device.onSound = [&left](const int16_t* samples, size_t frames) {
    for (size_t i = 0; i < frames; ++i) left.push_back(samples[2 * i]);
  };
  support::runIntroFor(device, 200);  // 3.3 s: three passes
  const size_t window = device.options().soundRate / 4;
  ASSERT_GE(left.size(), 12 * window);
  for (size_t start = 0; start + window <= left.size(); start += window) {
    double energy = 0;
    for (size_t i = start; i < start + window; ++i) energy += double(left[i]) * left[i];
    EXPECT_GT(std::sqrt(energy / double(window)), 6000)
        << "silence at " << double(start) / device.options().soundRate << " s";
  }
}

}  // namespace
