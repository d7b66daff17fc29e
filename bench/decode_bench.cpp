// decodeOggVorbis against the decoder library's bare read loop over the same
// bytes: a three-minute stereo 44.1 kHz tune, decoded whole. The summary line
// gives the ratio of the two (target: at most 1.1).
#include <benchmark/benchmark.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/decode/ogg.h"
#include "tools/media/tune.h"
#include "tools/media/vorbis_encode.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBars = 90;  // 180 s at 2 s a bar

const std::vector<uint8_t>& threeMinuteTune() {
  static const std::vector<uint8_t> bytes =
      media::encodeVorbis(media::composeTune(kRate, 2, kBars), 2, kRate, 0.4f);
  return bytes;
}

void BM_DecodeOggVorbis(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = threeMinuteTune();
  for (auto _ : state) {
    decode::DecodedTune tune;
    if (!decode::decodeOggVorbis(bytes.data(), bytes.size(), tune)) {
      state.SkipWithError("the tune did not decode");
      break;
    }
    benchmark::DoNotOptimize(tune.pcm.data());
  }
}

// The baseline: open, read everything into one small buffer, clear.
struct Source {
  const uint8_t* data;
  size_t size, pos;
};

size_t readSource(void* out, size_t itemSize, size_t count, void* source) {
  auto* s = static_cast<Source*>(source);
  const size_t items = std::min(count, (s->size - s->pos) / itemSize);
  std::memcpy(out, s->data + s->pos, items * itemSize);
  s->pos += items * itemSize;
  return items;
}

int seekSource(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<Source*>(source);
  const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->size;
  s->pos = static_cast<size_t>(base + offset);
  return 0;
}

int closeSource(void*) {
  return 0;
}
long tellSource(void* source) {
  return static_cast<long>(static_cast<Source*>(source)->pos);
}

void BM_BareTremorLoop(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = threeMinuteTune();
  const ov_callbacks callbacks = {readSource, seekSource, closeSource, tellSource};
  static char buffer[4096];
  for (auto _ : state) {
    Source source{bytes.data(), bytes.size(), 0};
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) {
      state.SkipWithError("the tune did not open");
      break;
    }
    int bitstream = 0;
    while (ov_read(&vf, buffer, sizeof buffer, &bitstream) != 0) {
    }
    benchmark::DoNotOptimize(buffer);
    ov_clear(&vf);
  }
}

BENCHMARK(BM_DecodeOggVorbis)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BareTremorLoop)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Prints as usual and keeps each benchmark's fastest repetition.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      auto [it, added] = best_.try_emplace(run.run_name.function_name, run.GetAdjustedRealTime());
      if (!added) it->second = std::min(it->second, run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printRatio() const {
    const auto ours = best_.find("BM_DecodeOggVorbis");
    const auto bare = best_.find("BM_BareTremorLoop");
    if (ours == best_.end() || bare == best_.end()) return;
    const double ratio = ours->second / bare->second;
    std::printf("\ndecodeOggVorbis / bare Tremor loop (fastest runs): %.3fx (target <= 1.10): %s\n",
                ratio, ratio <= 1.1 ? "met" : "MISSED");
  }

 private:
  std::map<std::string, double> best_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  threeMinuteTune();  // encode once, outside the timings
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio();
  benchmark::Shutdown();
  return 0;
}
