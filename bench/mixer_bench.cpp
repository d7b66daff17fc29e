// The software mixer's cost for one second of output, against copying the
// same number of bytes: resampling (a mixer that may not record its loops),
// and playing on from the recording of a loop that has played once.
#include "platform/soft/mixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "bench/ratio_reporter.h"

namespace {

constexpr int kOut = 48000;
constexpr size_t kBlock = 1024;  // a typical audio callback

// Two seconds of a stereo tone at 11025 frames per second, as the tune.
std::vector<uint8_t> tunePcm() {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 2 * 11025; ++i) {
    const auto sample =
        static_cast<int16_t>(12000 * std::sin(2 * std::numbers::pi * 220 * i / 11025));
    for (int channel = 0; channel < 2; ++channel) {
      bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
      bytes.push_back(static_cast<uint8_t>((sample >> 8) & 0xFF));
    }
  }
  return bytes;
}

void mixOneSecond(benchmark::State& state, size_t replayLimit) {
  const std::vector<uint8_t> pcm = tunePcm();
  platform::SoundFormat format;
  format.samplesPerSecond = 11025;
  soft::Mixer mixer(kOut, replayLimit);
  for (int64_t v = 0; v < state.range(0); ++v) {
    soft::Voice* voice = mixer.add(format, pcm.data(), static_cast<uint32_t>(pcm.size()));
    mixer.play(voice, true);
  }
  std::vector<int16_t> out(2 * kBlock);
  // Past the first pass of the loop (and the frames that check it).
  for (int second = 0; second < 4; ++second) {
    for (size_t done = 0; done < kOut; done += kBlock) mixer.mix(out.data(), kBlock);
  }
  for (auto _ : state) {
    for (size_t done = 0; done < kOut; done += kBlock) {
      mixer.mix(out.data(), kBlock);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kOut} * 4);
  // Each iteration mixes one second: the time it takes is the mixer's share
  // of real time.
  state.counters["share_of_real_time"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_MixOneSecond(benchmark::State& state) {
  mixOneSecond(state, 0);
}
BENCHMARK(BM_MixOneSecond)->Arg(1)->Arg(2);

void BM_MixOneSecondReplayed(benchmark::State& state) {
  mixOneSecond(state, soft::Mixer::kDefaultReplayLimit);
}
BENCHMARK(BM_MixOneSecondReplayed)->Arg(1)->Arg(2);

void BM_CopyOneSecond(benchmark::State& state) {
  const std::vector<int16_t> source(2 * kOut, 7);
  std::vector<int16_t> out(2 * kBlock);
  for (auto _ : state) {
    for (size_t done = 0; done < kOut; done += kBlock) {
      std::memcpy(out.data(), &source[2 * (done % (kOut - kBlock))], out.size() * 2);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kOut} * 4);
}
BENCHMARK(BM_CopyOneSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_MixOneSecond", "BM_CopyOneSecond");
  reporter.printRatio("BM_MixOneSecondReplayed", "BM_CopyOneSecond");
  benchmark::Shutdown();
  return 0;
}
