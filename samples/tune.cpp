/*
 * Synthesises the tune from note tables into 16-bit samples. For each bar composeTune has the pad,
 * bass, melody and drums render their notes as voices, which Mix adds into one circular buffer;
 * finish then turns the sum into samples. Sounds that outlast the final bar wrap round to the
 * first, which makes the loop seamless. Even the noise is computed from fixed seeds, so the same
 * arguments give the same tune. sineTones stands apart and makes plain steady tones.
 */
#include "samples/tune.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace media {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kStepsPerBar = 16;

// A note on the sixteenth-note grid of a pattern bar; pitch is a MIDI number.
struct Note {
  // Step and length count sixteenths: {0, 4, 2, 81} starts on step 4 of bar 0, lasts two steps and
  // sounds at 880 Hz.
  int bar, step, length, pitch;
};

struct Chord {
  int root;      // bass pitch
  int tones[3];  // pad pitches
};

// The pad pitches all stay between 53 and 64, so the chords change with small moves.
const Chord kAm{45, {57, 60, 64}}, kF{41, {53, 57, 60}}, kC{48, {55, 60, 64}}, kG{43, {55, 59, 62}},
    kE{40, {56, 59, 64}};

// The last bar's E major leads back into the first bar's A minor.
const Chord kChords[kTuneLoopBars] = {kAm, kF, kC,  kG,  kAm, kF, kC,  kG,
                                      kF,  kG, kAm, kAm, kF,  kG, kAm, kE};

// addMelody picks notes by their bar number, so the order of the entries does not affect the
// sound.
const Note kMelody[] = {
    {0, 0, 4, 76},  {0, 4, 2, 81},   {0, 6, 2, 79},  {0, 8, 4, 76},  {0, 12, 2, 72},
    {0, 14, 2, 74}, {1, 0, 6, 72},   {1, 6, 2, 69},  {1, 8, 2, 72},  {1, 10, 2, 74},
    {1, 12, 4, 77}, {2, 0, 4, 76},   {2, 4, 4, 79},  {2, 8, 4, 84},  {2, 12, 4, 79},
    {3, 0, 6, 74},  {3, 6, 2, 71},   {3, 8, 4, 74},  {3, 12, 4, 67}, {4, 0, 4, 76},
    {4, 4, 2, 81},  {4, 6, 2, 79},   {4, 8, 4, 76},  {4, 12, 2, 72}, {4, 14, 2, 74},
    {5, 0, 6, 72},  {5, 6, 2, 69},   {5, 8, 2, 72},  {5, 10, 2, 74}, {5, 12, 4, 77},
    {6, 0, 4, 76},  {6, 4, 2, 79},   {6, 6, 2, 81},  {6, 8, 4, 84},  {6, 12, 4, 88},
    {7, 0, 4, 86},  {7, 4, 4, 83},   {7, 8, 8, 79},  {8, 0, 8, 81},  {8, 8, 4, 79},
    {8, 12, 4, 77}, {9, 0, 8, 79},   {9, 8, 4, 77},  {9, 12, 4, 74}, {10, 0, 12, 76},
    {11, 0, 2, 72}, {11, 2, 2, 74},  {11, 4, 4, 76}, {11, 8, 8, 81}, {12, 0, 4, 77},
    {12, 4, 4, 81}, {12, 8, 8, 84},  {13, 0, 4, 83}, {13, 4, 4, 79}, {13, 8, 8, 74},
    {14, 0, 4, 72}, {14, 4, 4, 76},  {14, 8, 8, 81}, {15, 0, 4, 80}, {15, 4, 4, 83},
    {15, 8, 4, 76}, {15, 12, 4, 68},
};

// Octave jumps on the eighths; the middle section pushes the offbeats.
const int kBassSteps[] = {0, 2, 4, 6, 8, 10, 12, 14};
// Paired by index with both step tables; all three must keep the eight entries that addBass reads.
const int kBassOctave[] = {0, 0, 12, 0, 0, 12, 0, 12};
const int kPushedSteps[] = {0, 3, 6, 8, 10, 11, 14, 15};

double pitchHz(int pitch) {
  return 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
}

// `t` and the other times are in seconds. Decay and release are time constants, not lengths:
// `release` seconds after the note is let go, about 37 % of the level is left. Attack, decay and
// release must be above zero, being divisors.
double adsr(double t, double held, double attack, double decay, double sustain, double release) {
  const double rise = std::min(1.0, t / attack);
  const double fall = sustain + (1 - sustain) * std::exp(-std::max(0.0, t - attack) / decay);
  const double end = t < held ? 1 : std::exp(-(t - held) / release);
  return rise * fall * end;
}

// Deterministic noise: each drum hit starts from its own seed.
class Noise {
 public:
  // The generator would stay at 0 for ever if its state were 0; adding 1 gives seed 0 a usable
  // start.
  explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Dividing by 2^31 and taking away 1 brings the 32-bit state into -1 to just under 1.
    return state_ / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state_;
};

using Voice = std::vector<double>;

// Additive tone with `harmonics` partials falling off as 1/k^tilt, kept
// below the Nyquist frequency, with vibrato after a short delay.
Voice tone(double hz, double seconds, int rate, int harmonics, double tilt, double vibrato,
           const std::function<double(double)>& envelope) {
  std::vector<double> weights;
  // Stopping at 0.45 of the rate leaves room below the Nyquist frequency for the vibrato. At 22050
  // Hz the limit is 9922.5 Hz, so a 3000 Hz note keeps three partials; a note above the limit is
  // silent.
  for (int k = 1; k <= harmonics && hz * k < rate * 0.45; ++k)
    weights.push_back(std::pow(k, -tilt));
  Voice out(static_cast<size_t>(seconds * rate));
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double wobble = 1 + vibrato * std::min(1.0, t / 0.3) * std::sin(2 * kPi * 5.5 * t);
    // The phase is summed sample by sample, so the changing frequency bends the wave without
    // jumps.
    phase += 2 * kPi * hz * wobble / rate;
    double v = 0;
    for (size_t k = 0; k < weights.size(); ++k) v += std::sin(phase * double(k + 1)) * weights[k];
    out[i] = v * envelope(t);
  }
  return out;
}

// The extra 0.5 s gives the release room: after it less than 0.4 % of the level is left, so the
// cut at the end makes no click. bass and pad add their tails for the same reason.
Voice lead(int pitch, double held, int rate) {
  return tone(pitchHz(pitch), held + 0.5, rate, 5, 1.6, 0.006,
              [held](double t) { return 0.20 * adsr(t, held, 0.01, 0.12, 0.7, 0.09); });
}

Voice bass(int pitch, double held, int rate) {
  return tone(pitchHz(pitch), held + 0.3, rate, 8, 1.2, 0,
              [held](double t) { return 0.22 * adsr(t, held, 0.004, 0.18, 0.35, 0.04); });
}

Voice pad(int pitch, double held, int rate) {
  // Two tones 0.3 % above and below the pitch beat slowly against each other, about 1.3 times a
  // second at 220 Hz. Both have the same length, which the loop below relies on.
  Voice a = tone(pitchHz(pitch) * 1.003, held + 2.5, rate, 2, 2, 0,
                 [held](double t) { return 0.035 * adsr(t, held, 0.45, 1.0, 0.8, 0.5); });
  const Voice b = tone(pitchHz(pitch) * 0.997, held + 2.5, rate, 2, 2, 0,
                       [held](double t) { return 0.035 * adsr(t, held, 0.45, 1.0, 0.8, 0.5); });
  for (size_t i = 0; i < a.size(); ++i) a[i] += b[i];
  return a;
}

Voice kick(int rate) {
  Voice out(static_cast<size_t>(0.4 * rate));
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The pitch drops from 155 Hz towards 45 Hz within a few hundredths of a second, which gives
    // the thump.
    phase += 2 * kPi * (45 + 110 * std::exp(-t / 0.035)) / rate;
    out[i] = 0.55 * std::sin(phase) * std::exp(-t / 0.16);
  }
  return out;
}

Voice snare(int rate, uint32_t seed) {
  Voice out(static_cast<size_t>(0.3 * rate));
  Noise noise(seed);
  double smooth = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // Moving 60 % of the way to each new value dulls the noise; a short 185 Hz tone below adds the
    // body of the drum.
    smooth += 0.6 * (noise.next() - smooth);
    out[i] = 0.28 * smooth * std::exp(-t / 0.07) +
             0.22 * std::sin(2 * kPi * 185 * t) * std::exp(-t / 0.05);
  }
  return out;
}

Voice hat(int rate, uint32_t seed, double decay) {
  Voice out(static_cast<size_t>(decay * 5 * rate));
  Noise noise(seed);
  double previous = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double n = noise.next();
    // The difference between neighbouring noise values removes the low frequencies and leaves the
    // hiss. Five decay times, the voice's length, bring it below 1 %.
    out[i] = 0.05 * (n - previous) * std::exp(-static_cast<double>(i) / rate / decay);
    previous = n;
  }
  return out;
}

// Accumulates voices into a circular buffer of whole bars.
class Mix {
 public:
  Mix(int rate, int channels, int bars)
      : rate_(rate),
        channels_(channels),
        barFrames_(int64_t{kTuneSecondsPerBar} * rate),
        frames_(barFrames_ * bars),
        sum_(static_cast<size_t>(frames_ * channels)) {}

  int rate() const { return rate_; }
  double stepSeconds() const { return static_cast<double>(kTuneSecondsPerBar) / kStepsPerBar; }

  // Adds `voice` from a grid step of a bar; pan runs from -1 (left) to 1.
  void add(int bar, int step, const Voice& voice, double pan) {
    // Adding half of the divisor rounds to the nearest frame. Each step is counted from the start
    // of its bar, so rounding errors do not add up: in a bar of 44100 frames step 3 is 8268.75 and
    // starts at 8269.
    const int64_t start = bar * barFrames_ + (step * barFrames_ + kStepsPerBar / 2) / kStepsPerBar;
    // The squares of the two gains add up to 1, so a voice keeps its power wherever it is placed.
    // With the factor of the square root of 2 below, a centred voice has gain 1 in each channel,
    // as it has in mono, where pan is ignored.
    const double gains[2] = {std::cos((pan + 1) * kPi / 4), std::sin((pan + 1) * kPi / 4)};
    for (size_t i = 0; i < voice.size(); ++i) {
      // The remainder carries a tail past the end back to the start of the buffer.
      const int64_t frame = (start + static_cast<int64_t>(i)) % frames_;
      for (int c = 0; c < channels_; ++c) {
        sum_[static_cast<size_t>(frame * channels_ + c)] +=
            voice[i] * (channels_ == 1 ? 1.0 : gains[c] * std::sqrt(2.0));
      }
    }
  }

  // Soft-clips the sum into 16-bit samples.
  std::vector<int16_t> finish() const {
    std::vector<int16_t> out(sum_.size());
    for (size_t i = 0; i < sum_.size(); ++i) {
      // tanh stays within -1 to 1, so loud sums are rounded off and samples never pass 30000. A
      // sum of 0.5 becomes 13864.
      out[i] = static_cast<int16_t>(std::lround(std::tanh(sum_[i]) * 30000));
    }
    return out;
  }

 private:
  int rate_;
  int channels_;
  // Fields are initialised in the order declared here, and frames_ and sum_ are computed from the
  // ones above them, so this order must stay.
  int64_t barFrames_;
  int64_t frames_;
  std::vector<double> sum_;
};

// `bar` is the place in the buffer and `patternBar` the row of the tables; they differ once the
// tune runs past one round of the pattern.
void addMelody(Mix& mix, int bar, int patternBar) {
  for (const Note& n : kMelody) {
    if (n.bar != patternBar) continue;
    // Holding 90 % of the written length separates notes that follow each other.
    mix.add(bar, n.step, lead(n.pitch, n.length * mix.stepSeconds() * 0.9, mix.rate()), -0.3);
  }
}

void addBass(Mix& mix, int bar, int patternBar) {
  const bool pushed = patternBar >= 8 && patternBar < 12;
  for (int i = 0; i < 8; ++i) {
    const int step = pushed ? kPushedSteps[i] : kBassSteps[i];
    // In pattern bar 8, for example, the third note falls on step 6 at pitch 41 + 12 = 53.
    const int pitch = kChords[patternBar].root + kBassOctave[i];
    mix.add(bar, step, bass(pitch, mix.stepSeconds() * 1.6, mix.rate()), 0);
  }
}

void addPad(Mix& mix, int bar, int patternBar) {
  const double pans[3] = {-0.7, 0.1, 0.7};
  for (int i = 0; i < 3; ++i) {
    // Held for the full bar, so its release fades out under the slow attack of the next chord.
    const double held = kStepsPerBar * mix.stepSeconds();
    mix.add(bar, 0, pad(kChords[patternBar].tones[i], held, mix.rate()), pans[i]);
  }
}

void addDrums(Mix& mix, int bar, int patternBar) {
  const int rate = mix.rate();
  for (int step : {0, 8}) mix.add(bar, step, kick(rate), 0);
  // An extra kick in the last bar of each group of four.
  if (patternBar % 4 == 3) mix.add(bar, 10, kick(rate), 0);
  const bool fill = patternBar == kTuneLoopBars - 1;
  for (int step : fill ? std::vector<int>{4, 12, 13, 14, 15} : std::vector<int>{4, 12}) {
    // The seed depends only on the step, so a hit on the same step sounds the same in each bar.
    mix.add(bar, step, snare(rate, 100 + step), 0.1);
  }
  for (int step = 0; step < kStepsPerBar; step += 2) {
    // The hats on steps 6 and 14 ring longer than the others.
    const double decay = step % 8 == 6 ? 0.07 : 0.02;
    mix.add(bar, step, hat(rate, 200 + step, decay), 0.4);
  }
}

}  // namespace

std::vector<int16_t> composeTune(int rate, int channels, int bars) {
  // Mix has gains for two channels at most, and a buffer without bars would leave it nothing to
  // wrap around.
  if (rate < 8000 || (channels != 1 && channels != 2) || bars < 1) {
    throw std::invalid_argument("composeTune: rate >= 8000, 1 or 2 channels, at least one bar");
  }
  Mix mix(rate, channels, bars);
  for (int bar = 0; bar < bars; ++bar) {
    // More bars than the pattern holds start it again; a count that is no multiple of its length
    // ends partway through.
    const int patternBar = bar % kTuneLoopBars;
    addPad(mix, bar, patternBar);
    addBass(mix, bar, patternBar);
    addMelody(mix, bar, patternBar);
    addDrums(mix, bar, patternBar);
  }
  return mix.finish();
}

// Makes one channel per frequency, interleaved frame by frame. The amplitude must stay within -1
// to 1, as the samples are not clipped: 0.5 peaks at 16384. An empty list gives no samples.
std::vector<int16_t> sineTones(const std::vector<double>& frequencies, double amplitude, int rate,
                               int frames) {
  const size_t channels = frequencies.size();
  std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
  for (int f = 0; f < frames; ++f) {
    for (size_t c = 0; c < channels; ++c) {
      const double v = amplitude * std::sin(2 * kPi * frequencies[c] * f / rate);
      out[f * channels + c] = static_cast<int16_t>(std::lround(v * 32767));
    }
  }
  return out;
}

}  // namespace media
