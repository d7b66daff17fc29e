// The pitch of a pure tone, measured as the tests of what is heard measure it
// (tests/support/tone_pitch.py measures recordings of the real programs the
// same way).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace support {

// Frequency in hertz of the tone in `samples` (one channel, `rate` samples a
// second) from its rising zero crossings, each placed between its two samples
// by linear interpolation: the whole periods from the first crossing to the
// last over the time between them. 0 when there are fewer than two.
double tonePitch(std::span<const int16_t> samples, double rate);

// The pitch of each whole window of `windowSeconds` in `samples`, in order:
// how the tests follow a tone through a recording (its passes, its wrap).
std::vector<double> windowPitches(std::span<const int16_t> samples, double rate,
                                  double windowSeconds);

}  // namespace support
