// The sample tune, synthesised from code: a 16-bar loop in A minor at 120
// beats per minute (2 s a bar) with bass, lead, pad and noise percussion.
#pragma once

#include <cstdint>
#include <vector>

namespace media {

constexpr int kTuneLoopBars = 16;      // the arrangement repeats after this many bars
constexpr int kTuneSecondsPerBar = 2;  // four beats at 120 per minute

// Renders `bars` bars at `rate` into `channels` (1 or 2) interleaved 16-bit
// channels: bars * kTuneSecondsPerBar * rate frames. The arrangement follows
// bar index modulo kTuneLoopBars, and notes still sounding at the end wrap
// around to the start, so the result loops seamlessly.
std::vector<int16_t> composeTune(int rate, int channels, int bars);

// Steady sines for test signals: one channel per entry of `frequencies` (Hz),
// interleaved, at `amplitude` (0..1 of full scale).
std::vector<int16_t> sineTones(const std::vector<double>& frequencies, double amplitude, int rate,
                               int frames);

}  // namespace media
